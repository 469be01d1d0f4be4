/*
 * Keeps a list of elements with their tip text and tracks which one the pointer rests on in
 * current_, which RelayMouseMove, Pop, Show and OnMessage all share. RelayMouseMove changes
 * current_ and arms the delay timer. When that timer fires, Show draws the text into an off-screen
 * surface and presents it in the tip's own top-most window below the pointer, then arms the pop
 * timer. Pop kills both timers and hides the window, and OnMessage treats each timer as a
 * one-shot.
 */
#include "ui/controls/CxSkinToolTip.h"

#include <algorithm>
#include <cmath>

#include "platform/draw/Graphics.h"
#include "ui/controls/CLayerWnd.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/LayerGeometry.h"

using platform::Point;

namespace {
// Padding around the text and the font size are in pixels; the tip's top edge sits kBelowPointer
// pixels under the pointer.
constexpr float kPadX = 8, kPadY = 5;
constexpr float kFontPx = 13;
constexpr int kBelowPointer = 22;
}  // namespace

CxSkinToolTip::CxSkinToolTip(platform::UiLoop& loop, platform::WindowId owner)
    : loop_(loop), owner_(owner) {
    platform::WindowDesc desc;
    desc.kind = platform::WindowKind::ToolTip;
    desc.owner = owner;
    // A small placeholder rectangle; Show sets the real size and position each time it shows.
    desc.rect = {0, 0, 10, 10};
    desc.topmost = true;
    window_ = loop_.CreateWindow(desc, this);
}

CxSkinToolTip::~CxSkinToolTip() {
    // The window may already be gone, so it is destroyed only while the loop still knows it.
    if (loop_.IsWindow(window_)) {
        loop_.DestroyWindow(window_);
    }
}

// A second registration of the same element only replaces its text and keeps its place in the
// list, which decides which tool lies on top.
void CxSkinToolTip::AddTool(CLayerWnd* element, const std::wstring& text) {
    for (CxSkinToolTipInfo& tool : tools_) {
        if (tool.element == element) {
            tool.text = text;
            return;
        }
    }
    tools_.push_back({element, text});
}

void CxSkinToolTip::RemoveTool(CLayerWnd* element) {
    tools_.erase(std::remove_if(tools_.begin(), tools_.end(),
                                [&](const CxSkinToolTipInfo& t) { return t.element == element; }),
                 tools_.end());
    // Hides a tip of the removed element and stops a pending delay, so Show never looks up a tool
    // that is gone.
    if (current_ == element) {
        Pop();
    }
}

// The pointer refers into tools_ and stops being valid after AddTool appends or RemoveTool erases.
const CxSkinToolTipInfo* CxSkinToolTip::FindTool(const CLayerWnd* element) const {
    for (const CxSkinToolTipInfo& tool : tools_) {
        if (tool.element == element) {
            return &tool;
        }
    }
    return nullptr;
}

const CxSkinToolTipInfo* CxSkinToolTip::ToolAt(Point point) const {
    // The last registered of overlapping tools lies on top, as elements do.
    for (auto it = tools_.rbegin(); it != tools_.rend(); ++it) {
        CLayerWnd* e = it->element;
        if (!e->IsVisible()) {
            continue;
        }
        // Draw rectangles are in the parent's coordinates, so the point is moved into that space:
        // a parent at (100, 40) and a point (130, 55) test the local point (30, 15).
        const CLayerWnd* parent = e->Parent();
        const Point origin = parent ? parent->OffsetInRoot() : Point{};
        const Point local{point.x - origin.x, point.y - origin.y};
        if (e->GetDrawRect().Contains(local)) {
            return &*it;
        }
    }
    return nullptr;
}

void CxSkinToolTip::RelayMouseMove(Point point, CLayerWnd* root) {
    const CxSkinToolTipInfo* tool = ToolAt(point);
    // Only a tool the pointer actually reaches, not one covered by another element.
    if (tool && root) {
        // With no root this check is skipped and the rectangle test alone decides.
        CLayerWnd* under = root->ChildFromPoint(point);
        if (!under || !tool->element->Contains(under)) {
            tool = nullptr;
        }
    }
    const CLayerWnd* element = tool ? tool->element : nullptr;
    // Staying on the same tool, or on no tool, leaves the running timer or the shown tip alone.
    if (element == current_) {
        return;
    }
    // Moving to another tool or off every tool hides the old tip and starts the delay again from
    // zero.
    Pop();
    current_ = element;
    if (current_) {
        loop_.SetTimer(window_, kDelayTimer, kInitialDelayMs);
    }
}

void CxSkinToolTip::Pop() {
    loop_.KillTimer(window_, kDelayTimer);
    loop_.KillTimer(window_, kPopTimer);
    current_ = nullptr;
    shownText_.clear();
    if (loop_.IsVisible(window_)) {
        loop_.Hide(window_);
    }
}

bool CxSkinToolTip::Showing() const {
    return loop_.IsVisible(window_);
}

void CxSkinToolTip::Show() {
    const CxSkinToolTipInfo* tool = FindTool(current_);
    // A tool with empty text never shows.
    if (!tool || tool->text.empty()) {
        return;
    }
    platform::Font font;
    font.family = CxSkinCtrl::DefaultFontFamily();
    font.sizePx = kFontPx;
    platform::Surface scratch(1, 1);
    const platform::SizeF size = platform::Graphics(scratch).MeasureText(tool->text, font, 0);
    // The surface is the measured text plus padding, rounded up: text 57.3 by 15.2 gives 74 by 26.
    const int w = static_cast<int>(std::ceil(size.width + 2 * kPadX));
    const int h = static_cast<int>(std::ceil(size.height + 2 * kPadY));
    // The surface is reallocated only when the size changes.
    if (surface_.Width() != w || surface_.Height() != h) {
        surface_ = platform::Surface(w, h);
    }
    {
        platform::Graphics g(surface_);
        // Cleared to transparent so the corners outside the rounded outline stay see-through.
        g.Clear(platform::Color::Argb(0));
        platform::Path outline;
        // The half-pixel inset puts the one-pixel border on pixel centres so it is not blurred
        // across two rows.
        outline.AddRoundedRect({0.5f, 0.5f, static_cast<float>(w) - 1, static_cast<float>(h) - 1},
                               4);
        g.SetSmoothing(platform::Smoothing::AntiAlias);
        g.FillPath(outline, platform::Brush::Solid(platform::Color::Argb(kBackground)));
        g.DrawPath(outline, platform::Pen{platform::Color::Argb(kBorder), 1});
        g.DrawText(tool->text, font, {kPadX, kPadY, size.width + 1, size.height},
                   platform::Brush::Solid(platform::Color::Argb(kTextColour)));
    }
    const Point at = loop_.CursorScreenPosition();
    loop_.SetRect(window_, {at.x, at.y + kBelowPointer, at.x + w, at.y + kBelowPointer + h});
    loop_.Show(window_, false);
    loop_.Present(window_, surface_.Pixels(), w, h, surface_.StrideBytes(), 255);
    shownText_ = tool->text;
    // The show time counts from when the tip appears.
    loop_.SetTimer(window_, kPopTimer, kShowTimeMs);
}

std::intptr_t CxSkinToolTip::OnMessage(const platform::Message& message) {
    if (message.id != platform::msg::kTimer) {
        return 0;
    }
    // Killing the timer at once makes every timer fire only once.
    loop_.KillTimer(window_, message.wParam);
    if (message.wParam == kDelayTimer) {
        Show();
    } else if (message.wParam == kPopTimer) {
        // current_ is restored after Pop so the next RelayMouseMove over the same tool returns
        // early instead of arming the delay again.
        const CLayerWnd* keep = current_;
        Pop();
        current_ = keep;  // no second showing until the pointer moves to another tool
    }
    return 0;
}

/*
 * Implements a single-line text box over a TextEditBuffer, which holds the text, selection, caret,
 * mode and limits, and a text layout rebuilt from the displayed text whenever geometry is needed.
 * Every editing path (keys, characters, mouse, clipboard commands and input-method composition)
 * changes the buffer and then calls Changed. Changed copies the text, scrolls the caret into view,
 * restarts the blink and redraws, and reports to the listener only when the text changed.
 * Composition text is shown at the caret without entering the buffer, so display indices and
 * buffer indices differ while composing.
 */
#include "ui/controls/CxSkinTextBox.h"

#include <algorithm>
#include <cmath>

#include "karaoke/context/CxSkinControlsException.h"
#include "platform/text/Format.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/IxSkinTextBoxListener.h"
#include "ui/controls/SkinDrawing.h"

namespace msg = platform::msg;
namespace vk = platform::vk;
using Move = TextEditBuffer::Move;

namespace {
constexpr std::uint32_t kClearGlyphColour = 0xFFB0B8C0;

// Line breaks of pasted text become spaces; trailing ones go.
std::wstring OneLine(std::wstring text) {
    // For example, "a\r\nb\n" becomes "a  b": each break becomes a space and the trailing space is
    // removed.
    for (wchar_t& c : text) {
        if (c == L'\r' || c == L'\n' || c == L'\t') {
            c = L' ';
        }
    }
    while (!text.empty() && text.back() == L' ') {
        text.pop_back();
    }
    return text;
}
}  // namespace

CxSkinTextBox::CxSkinTextBox() {
    // The box starts with a filled dark background, light text and the I-beam cursor.
    hasBackground_ = true;
    background_ = 0xFF20262E;
    foreground_ = 0xFFE8E8E8;
    cursor_ = platform::CursorKind::IBeam;
}

CxSkinTextBox::~CxSkinTextBox() {
    StopBlink();
}

bool CxSkinTextBox::OfferMessage(CLayerWnd* focus, const platform::Message& message) {
    // A message reaches only a focused text box; any other focus leaves the message unhandled,
    // with the result false.
    auto* box = dynamic_cast<CxSkinTextBox*>(focus);
    return box && box->HandleWindowMessage(message);
}

// ---- settings ----

void CxSkinTextBox::SetMaxLength(int characters) {
    // Zero is passed on to the buffer unchanged; only negative lengths throw.
    if (characters < 0) {
        throw CxSkinControlsException(platform::Format(
            L"CxSkinTextBox::SetMaxLength: length is invalid (nLength={})!", characters));
    }
    buffer_.SetMaxLength(characters);
}

void CxSkinTextBox::SetReadOnly(bool readOnly) {
    buffer_.SetReadOnly(readOnly);
}

void CxSkinTextBox::SetPassword(bool password) {
    password_ = password;
    // Masking changes only the display, so Changed(false) redraws without a text-changed report.
    Changed(false);
}

void CxSkinTextBox::SetDigitsOnly(bool digits) {
    // Turning either mode off returns the box to plain text, even if the other mode was the active
    // one.
    buffer_.SetMode(digits ? TextEditBuffer::Mode::kDigits : TextEditBuffer::Mode::kText);
}

void CxSkinTextBox::SetNaturalNumber(bool natural) {
    buffer_.SetMode(natural ? TextEditBuffer::Mode::kNatural : TextEditBuffer::Mode::kText);
}

void CxSkinTextBox::SetMargins(int left, int top, int right, int bottom) {
    if (left < 0 || top < 0 || right < 0 || bottom < 0) {
        throw CxSkinControlsException(
            platform::Format(L"CxSkinTextBox::SetMargins: margins are invalid ({}, {}, {}, {})!",
                             left, top, right, bottom));
    }
    margins_[0] = left;
    margins_[1] = top;
    margins_[2] = right;
    margins_[3] = bottom;
}

void CxSkinTextBox::SetText(const std::wstring& text) {
    // text_ is read back from the buffer rather than taken from the argument. Scrolling restarts
    // at the left and the listener is told.
    buffer_.SetText(text);
    text_ = buffer_.Text();
    scrollX_ = 0;
    Changed(true);
}

void CxSkinTextBox::SetSel(int anchor, int caret) {
    buffer_.Select(anchor, caret);
    Changed(false);
}

CxSkinCtrl* CxSkinTextBox::Clone() {
    auto* copy = new CxSkinTextBox();
    CopyTo(copy);
    // The buffer is copied as a whole. Focus, blink timer, scroll, drag and composition state
    // start fresh in the copy, while the listener pointer is shared.
    copy->buffer_ = buffer_;
    copy->password_ = password_;
    copy->hint_ = hint_;
    copy->hintColour_ = hintColour_;
    copy->caretColour_ = caretColour_;
    copy->selectionColour_ = selectionColour_;
    copy->borderColour_ = borderColour_;
    std::copy(std::begin(margins_), std::end(margins_), std::begin(copy->margins_));
    copy->clearButton_ = clearButton_;
    copy->listener_ = listener_;
    return copy;
}

// ---- commands ----

bool CxSkinTextBox::CanCut() {
    // A password never leaves the box.
    return buffer_.HasSelection() && !buffer_.ReadOnly() && !password_;
}

bool CxSkinTextBox::CanCopy() {
    return buffer_.HasSelection() && !password_;
}

bool CxSkinTextBox::CanPaste() {
    platform::UiLoop* loop = Loop();
    // Clipboard text is flattened to one line and filtered the way an insert would be. Text the
    // filter removes entirely makes paste unavailable.
    return !buffer_.ReadOnly() && loop && !buffer_.Filter(OneLine(loop->ClipboardText())).empty();
}

bool CxSkinTextBox::CanDelete() {
    return buffer_.HasSelection() && !buffer_.ReadOnly();
}

bool CxSkinTextBox::CanSelectAll() {
    return buffer_.Length() > 0;
}

void CxSkinTextBox::Copy() {
    if (CanCopy()) {
        if (platform::UiLoop* loop = Loop()) {
            loop->SetClipboardText(buffer_.SelectedText());
        }
    }
}

void CxSkinTextBox::Cut() {
    if (CanCut()) {
        // Copy runs first so the clipboard receives the selection before it is deleted.
        Copy();
        Changed(buffer_.DeleteSelection());
    }
}

void CxSkinTextBox::Paste() {
    platform::UiLoop* loop = Loop();
    if (!loop || buffer_.ReadOnly()) {
        return;
    }
    // Paste does not consult CanPaste; the result of Insert alone decides whether the listener
    // hears of a change.
    Changed(buffer_.Insert(OneLine(loop->ClipboardText())));
}

void CxSkinTextBox::Delete() {
    Changed(buffer_.DeleteSelection());
}

void CxSkinTextBox::SelectAll() {
    buffer_.SelectAll();
    Changed(false);
}

// Looks the key up in a fixed table. An unknown key or a command whose check fails returns false;
// otherwise the command runs and the result is true.
bool CxSkinTextBox::DoCommand(const std::wstring& key) {
    struct Command {
        const wchar_t* key;
        bool (CxSkinTextBox::*enabled)();
        void (CxSkinTextBox::*run)();
    };
    static const Command commands[] = {
        {kCut, &CxSkinTextBox::CanCut, &CxSkinTextBox::Cut},
        {kCopy, &CxSkinTextBox::CanCopy, &CxSkinTextBox::Copy},
        {kPaste, &CxSkinTextBox::CanPaste, &CxSkinTextBox::Paste},
        {kDelete, &CxSkinTextBox::CanDelete, &CxSkinTextBox::Delete},
        {kSelectAll, &CxSkinTextBox::CanSelectAll, &CxSkinTextBox::SelectAll},
    };
    for (const Command& c : commands) {
        if (key == c.key) {
            if (!(this->*c.enabled)()) {
                return false;
            }
            (this->*c.run)();
            return true;
        }
    }
    return false;
}

platform::Point CxSkinTextBox::GetCaretScreenPosition() {
    CLayerDialog* host = Host();
    const platform::Point origin = host ? host->ScreenOrigin() : platform::Point{};
    const platform::Point at = OffsetInRoot();
    // Gives the screen point just below the caret's line: the host's screen origin plus the
    // control's offset in the root plus the caret x, with the bottom of the line rounded up.
    // Without a host the origin is 0,0.
    return {origin.x + at.x + static_cast<int>(CaretX()),
            origin.y + at.y + static_cast<int>(std::ceil(TextTop() + LineHeight()))};
}

// ---- geometry ----

platform::UiLoop* CxSkinTextBox::Loop() {
    CLayerDialog* host = Host();
    return host ? host->Loop() : nullptr;
}

std::uint32_t CxSkinTextBox::ModifierKeys() {
    platform::UiLoop* loop = Loop();
    return loop ? loop->Modifiers() : 0;
}

platform::RectF CxSkinTextBox::InnerRect() const {
    // The clear button's width comes out of the text area. Width and height never go negative:
    // width 20 with margins 8 and 16 gives right 4 and width 0.
    const float right =
        static_cast<float>(width_ - margins_[2] - (clearButton_ ? kClearButtonWidth : 0));
    const float bottom = static_cast<float>(height_ - margins_[3]);
    const auto left = static_cast<float>(margins_[0]);
    const auto top = static_cast<float>(margins_[1]);
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

platform::Rect CxSkinTextBox::ClearButtonRect() const {
    if (!clearButton_) {
        return {};
    }
    // The clear button spans the full height, just inside the right margin.
    return {width_ - margins_[2] - kClearButtonWidth, 0, width_ - margins_[2], height_};
}

std::wstring CxSkinTextBox::DisplayText() const {
    std::wstring shown =
        password_ ? std::wstring(buffer_.Text().size(), kMaskChar) : buffer_.Text();
    if (composing_ && !preedit_.empty()) {
        shown.insert(static_cast<std::size_t>(buffer_.Caret()), preedit_);
    }
    return shown;
}

void CxSkinTextBox::PrepareLayout() {
    // The layout is rebuilt on each geometry query so it matches the current text, font and
    // composition; no wrapping keeps the text on one line.
    edit_.SetText(DisplayText());
    edit_.SetFont(MakeFont());
    platform::TextFormat format;
    format.wrap = false;
    edit_.SetFormat(format);
    edit_.SetBox(0, 0);
}

float CxSkinTextBox::LineHeight() {
    PrepareLayout();
    return edit_.CaretRect(0).height;
}

float CxSkinTextBox::TextTop() {
    const platform::RectF inner = InnerRect();
    return std::round(inner.y + (inner.height - LineHeight()) / 2);
}

int CxSkinTextBox::DisplayIndex(int index) const {
    // Converts a buffer index to a display index. Positions after the caret shift right by the
    // composition length: with caret 3 and a composition of 2, index 5 becomes 7.
    if (composing_ && index > buffer_.Caret()) {
        return index + static_cast<int>(preedit_.size());
    }
    return index;
}

int CxSkinTextBox::CaretDisplayIndex() const {
    // While composing, the caret sits inside the composition at the input method's cursor.
    return buffer_.Caret() + (composing_ ? preeditCursor_ : 0);
}

float CxSkinTextBox::CaretX() {
    PrepareLayout();
    return InnerRect().x - scrollX_ + edit_.CaretRect(CaretDisplayIndex()).x;
}

int CxSkinTextBox::IndexAt(int x, int) {
    PrepareLayout();
    const float line = edit_.CaretRect(0).height;
    // The hit test uses mid-line, so only x matters and the y argument is ignored.
    int index = edit_.HitTest({static_cast<float>(x) - InnerRect().x + scrollX_, line / 2});
    // Display indices past the caret map back to buffer indices, and a hit inside the composition
    // snaps to the caret. With caret 3 and a composition of 2, display 4 becomes 3 and display 7
    // becomes 5.
    if (composing_ && index > buffer_.Caret()) {
        index = std::max(buffer_.Caret(), index - static_cast<int>(preedit_.size()));
    }
    return index;
}

void CxSkinTextBox::ScrollToCaret() {
    PrepareLayout();
    const float width = InnerRect().width;
    const float textWidth = edit_.Measure().width;
    const float caret = edit_.CaretRect(CaretDisplayIndex()).x;
    // Scrolls by the least amount that shows the caret. With width 100, scroll 0 and caret x 150,
    // scrollX_ becomes 51.
    if (caret - scrollX_ < 0) {
        scrollX_ = caret;
    } else if (caret - scrollX_ > width - 1) {
        scrollX_ = caret - width + 1;
    }
    // No empty space left of the text's end while it is scrolled.
    scrollX_ = std::clamp(scrollX_, 0.0f, std::max(0.0f, textWidth - width + 1));
}

void CxSkinTextBox::Changed(bool textChanged) {
    // This is the common tail of every edit and caret move. The blink restarts with the caret on,
    // so the caret is visible right after each change, and OnTextChanged fires only when the text
    // really changed.
    text_ = buffer_.Text();
    ScrollToCaret();
    caretOn_ = true;
    if (focused_) {
        StartBlink();
    }
    Redraw();
    if (textChanged) {
        if (IxSkinTextBoxListener* listener = listener_) {
            const std::wstring name = GetName();
            listener->OnTextChanged(name);
        }
    }
}

// ---- focus and caret ----

void CxSkinTextBox::Focus() {
    // SetFocus is always called, but the state change, blink and candidate window happen only when
    // focus is first gained.
    SetFocus();
    if (focused_) {
        return;
    }
    focused_ = true;
    caretOn_ = true;
    StartBlink();
    PlaceCandidateWindow();
    Redraw();
}

void CxSkinTextBox::OnKillFocus() {
    if (!focused_) {
        return;
    }
    // focused_ is cleared before Changed so no blink restarts. The drag and the composition are
    // dropped and text input stops; the listener then receives the final text with OnFocusLost.
    focused_ = false;
    selecting_ = false;
    composing_ = false;
    preedit_.clear();
    StopBlink();
    if (CLayerDialog* host = Host(); host && host->Loop()) {
        host->Loop()->StopTextInput(host->Window());
    }
    Changed(false);
    if (IxSkinTextBoxListener* listener = listener_) {
        const std::wstring name = GetName();
        const std::wstring text = buffer_.Text();
        listener->OnFocusLost(name, text);
    }
}

void CxSkinTextBox::StartBlink() {
    // Stopping first keeps at most one blink timer alive.
    StopBlink();
    if (CLayerDialog* host = Host()) {
        blink_ = host->StartTimer(this, kBlinkMs);
    }
}

void CxSkinTextBox::StopBlink() {
    if (blink_ != 0) {
        if (CLayerDialog* host = Host()) {
            host->StopTimer(blink_);
        }
        blink_ = 0;
    }
}

void CxSkinTextBox::OnTimer(std::uintptr_t id) {
    // Timers other than the blink timer are ignored.
    if (id != blink_) {
        return;
    }
    caretOn_ = !caretOn_;
    Redraw();
}

void CxSkinTextBox::PlaceCandidateWindow() {
    CLayerDialog* host = Host();
    if (!host || !host->Loop() || !focused_) {
        return;
    }
    // Gives the input method a rectangle 1 pixel wide at the caret, one line tall, offset by the
    // control's position in the root.
    const platform::Point at = OffsetInRoot();
    const int x = at.x + static_cast<int>(CaretX());
    const int top = at.y + static_cast<int>(TextTop());
    host->Loop()->StartTextInput(host->Window(),
                                 {x, top, x + 1, top + static_cast<int>(std::ceil(LineHeight()))});
}

// ---- input ----

void CxSkinTextBox::LButtonDown(std::uint32_t flags, int x, int y) {
    if (!IsEnabledThroughAncestors()) {
        return;
    }
    // The base handler runs before focusing and placing the caret.
    CxSkinCtrl::LButtonDown(flags, x, y);
    Focus();
    // A click on the clear button empties an editable, non-empty box and never moves the caret or
    // starts a drag.
    if (clearButton_ && ClearButtonRect().Contains({x, y})) {
        if (!buffer_.ReadOnly() && buffer_.Length() > 0) {
            buffer_.SelectAll();
            Changed(buffer_.DeleteSelection());
        }
        return;
    }
    // With Shift the selection extends from the anchor; otherwise the caret moves. Either way
    // selecting_ starts a drag selection.
    const bool extend = (flags & msg::kMkShift) != 0;
    buffer_.SetCaret(IndexAt(x, y), extend);
    selecting_ = true;
    Changed(false);
}

void CxSkinTextBox::MouseMove(std::uint32_t, int x, int y) {
    if (IsEnabledThroughAncestors()) {
        ApplyCursor(true);
    }
    if (!selecting_) {
        return;
    }
    const int index = IndexAt(x, y);
    // Redraws only when the caret actually changes position.
    if (index != buffer_.Caret()) {
        buffer_.SetCaret(index, true);
        Changed(false);
    }
}

void CxSkinTextBox::LButtonUp(std::uint32_t, int, int) {
    selecting_ = false;
}

void CxSkinTextBox::LButtonDblClk(std::uint32_t, int x, int y) {
    if (!IsEnabledThroughAncestors()) {
        return;
    }
    Focus();
    buffer_.SelectWordAt(IndexAt(x, y));
    Changed(false);
}

void CxSkinTextBox::RButtonUp(std::uint32_t, int x, int y) {
    if (!IsEnabledThroughAncestors()) {
        return;
    }
    Focus();
    // The click point is stored before the listener is told, so it is available to the context
    // menu.
    contextPoint_ = {x, y};
    if (IxSkinTextBoxListener* listener = listener_) {
        const std::wstring name = GetName();
        listener->OnContextMenu(name);
    }
}

void CxSkinTextBox::MouseLeave() {
    CxSkinCtrl::MouseLeave();
    ApplyCursor(false);
}

void CxSkinTextBox::Enter() {
    // In natural-number mode Enter strips leading zeros but keeps one digit: "0045" loses two
    // zeros and "000" becomes "0". Empty text is skipped before keep is used, and read-only is
    // lifted for the edit and then restored.
    if (buffer_.GetMode() == TextEditBuffer::Mode::kNatural) {
        const std::wstring& text = buffer_.Text();
        const std::size_t first = text.find_first_not_of(L'0');
        const std::size_t keep = first == std::wstring::npos ? text.size() - 1 : first;
        if (!text.empty() && keep > 0) {
            const bool readOnly = buffer_.ReadOnly();
            buffer_.SetReadOnly(false);
            buffer_.Select(0, static_cast<int>(keep));
            buffer_.DeleteSelection();
            buffer_.SetCaret(buffer_.Length(), false);
            buffer_.SetReadOnly(readOnly);
            Changed(true);
        }
    }
    // The listener hears OnEnter in every mode, with the text after any zeros were stripped.
    if (IxSkinTextBoxListener* listener = listener_) {
        const std::wstring name = GetName();
        const std::wstring text = buffer_.Text();
        listener->OnEnter(name, text);
    }
}

void CxSkinTextBox::KeyDown(std::uint32_t key, std::uint32_t, std::uint32_t) {
    if (!IsEnabledThroughAncestors() || composing_) {
        return;  // during composition the input method owns the keys
    }
    // Modifiers come from the loop rather than the key flags; without a loop, Shift and Control
    // both count as released.
    const std::uint32_t mods = ModifierKeys();
    const bool shift = (mods & platform::kModShift) != 0;
    const bool ctrl = (mods & platform::kModControl) != 0;
    switch (key) {
        case vk::kLeft:
            buffer_.MoveCaret(ctrl ? Move::kWordLeft : Move::kLeft, shift);
            Changed(false);
            return;
        case vk::kRight:
            buffer_.MoveCaret(ctrl ? Move::kWordRight : Move::kRight, shift);
            Changed(false);
            return;
        case vk::kHome:
            buffer_.MoveCaret(Move::kHome, shift);
            Changed(false);
            return;
        case vk::kEnd:
            buffer_.MoveCaret(Move::kEnd, shift);
            Changed(false);
            return;
        case vk::kBack:
            Changed(buffer_.Backspace());
            return;
        case vk::kDelete:
            Changed(buffer_.DeleteForward());
            return;
        case vk::kReturn:
            Enter();
            return;
        default:
            break;
    }
    // Other keys do nothing unless Control is held; character input arrives separately through
    // HandleWindowMessage.
    if (!ctrl) {
        return;
    }
    switch (key) {
        case 'A':
            SelectAll();
            return;
        case 'C':
            Copy();
            return;
        case 'X':
            Cut();
            return;
        case 'V':
            Paste();
            return;
        default:
            return;
    }
}

bool CxSkinTextBox::HandleWindowMessage(const platform::Message& m) {
    switch (m.id) {
        case msg::kChar: {
            const auto c = static_cast<wchar_t>(m.wParam);
            // Control characters, DEL and characters typed with Control held are swallowed but
            // still reported as handled, so Ctrl+letter never inserts text.
            if (c >= 0x20 && c != 0x7F && (ModifierKeys() & platform::kModControl) == 0) {
                Changed(buffer_.Insert(std::wstring(1, c)));
            }
            return true;
        }
        case msg::kImeStartComposition:
            if (!buffer_.ReadOnly()) {
                // Starting a composition deletes the selection so the composition replaces it; a
                // read-only box ignores it.
                composing_ = true;
                preedit_.clear();
                preeditCursor_ = 0;
                // The composition replaces the selection.
                Changed(buffer_.DeleteSelection());
            }
            return true;
        case msg::kImeComposition:
            if (composing_) {
                platform::UiLoop* loop = Loop();
                // The composition text is filtered like typed text, and its cursor is clamped to
                // its length.
                preedit_ = loop ? buffer_.Filter(loop->CompositionText()) : std::wstring();
                preeditCursor_ =
                    std::clamp(static_cast<int>(m.wParam), 0, static_cast<int>(preedit_.size()));
                Changed(false);
                // Keeps the candidate window at the caret as the composition grows.
                PlaceCandidateWindow();
            }
            return true;
        case msg::kImeEndComposition:
            // Ending a composition only clears the display copy; nothing is inserted into the
            // buffer here.
            composing_ = false;
            preedit_.clear();
            preeditCursor_ = 0;
            Changed(false);
            return true;
        default:
            return false;
    }
}

// ---- drawing ----

void CxSkinTextBox::DrawControl(platform::Graphics& g) {
    const float opacity = Opacity();
    const auto w = static_cast<float>(width_);
    const auto h = static_cast<float>(height_);
    const bool enabled = IsEnabledThroughAncestors();
    // A 1-pixel border on half-pixel coordinates lands on whole pixels; it uses the focus colour
    // while focused.
    g.DrawPath(
        [&] {
            platform::Path p;
            p.AddRect({0.5f, 0.5f, w - 1, h - 1});
            return p;
        }(),
        {skin_draw::WithOpacity(focused_ ? focusBorderColour_ : borderColour_, opacity), 1});

    PrepareLayout();
    const platform::RectF inner = InnerRect();
    const float top = TextTop();
    const float line = edit_.CaretRect(0).height;
    const float originX = inner.x - scrollX_;
    g.Save();
    // The selection, text, composition underline and caret are all clipped to the inner rectangle.
    g.ClipRect(inner);
    if (buffer_.HasSelection()) {
        // Selection ends are mapped to display indices so the selection stays in place while
        // composing; it is drawn grey when unfocused.
        const float x0 = edit_.CaretRect(DisplayIndex(buffer_.SelectionStart())).x;
        const float x1 = edit_.CaretRect(DisplayIndex(buffer_.SelectionEnd())).x;
        const std::uint32_t colour = focused_ ? selectionColour_ : 0xFF505860;
        g.FillRect({originX + x0, top, x1 - x0, line},
                   platform::Brush::Solid(skin_draw::WithOpacity(colour, opacity)));
    }
    const std::uint32_t textColour = enabled ? foreground_ : foregroundDisabled_;
    // The hint shows only when nothing is displayed, not even composition text, and it does not
    // scroll.
    if (edit_.Text().empty() && !hint_.empty()) {
        hintLayout_.SetText(hint_);
        hintLayout_.SetFont(MakeFont());
        platform::TextFormat format;
        format.wrap = false;
        hintLayout_.SetFormat(format);
        hintLayout_.SetBox(0, 0);
        hintLayout_.Draw(g, {inner.x, top},
                         platform::Brush::Solid(skin_draw::WithOpacity(hintColour_, opacity)));
    } else {
        edit_.Draw(g, {originX, top},
                   platform::Brush::Solid(skin_draw::WithOpacity(textColour, opacity)));
    }
    if (composing_ && !preedit_.empty()) {
        // The buffer caret is also the display index where the composition starts, so the
        // underline spans exactly the composition.
        const float x0 = edit_.CaretRect(buffer_.Caret()).x;
        const float x1 = edit_.CaretRect(buffer_.Caret() + static_cast<int>(preedit_.size())).x;
        g.DrawLine({originX + x0, top + line - 1}, {originX + x1, top + line - 1},
                   {skin_draw::WithOpacity(textColour, opacity), 1});
    }
    if (focused_ && caretOn_) {
        // The caret x is rounded and offset by half a pixel so the 1-pixel line stays sharp.
        const float x = std::round(originX + edit_.CaretRect(CaretDisplayIndex()).x) + 0.5f;
        g.DrawLine({x, top + 1}, {x, top + line - 1},
                   {skin_draw::WithOpacity(caretColour_, opacity), 1});
    }
    g.Restore();
    // The cross shows only when there is text to clear, as an 8 by 8 glyph centred in the button.
    if (clearButton_ && buffer_.Length() > 0) {
        const platform::Rect r = ClearButtonRect();
        const float cx = static_cast<float>(r.left + r.right) / 2;
        const float cy = h / 2;
        const platform::Pen pen{skin_draw::WithOpacity(kClearGlyphColour, opacity), 1.5f};
        g.DrawLine({cx - 4, cy - 4}, {cx + 4, cy + 4}, pen);
        g.DrawLine({cx - 4, cy + 4}, {cx + 4, cy - 4}, pen);
    }
}

/*
 * Paints the lyric and result area of the karaoke window. When an area view is present, Draw hands
 * it the whole paint together with a callback that paints the lyrics. Without a view it fills
 * black, draws the background picture, and then draws either the lyrics or the waiting text,
 * depending on the phase. SetPosition forwards the position to the view. ResetMarker and SetPhase
 * ask for a repaint. A process-wide factory supplies the views.
 */
#include "karaoke/window/CKaraokeWnd.h"

#include "ui/controls/CxSkinImageCache.h"

namespace {
// Empty until SetKaraokeAreaViewFactory is called, so MakeKaraokeAreaView returns null until then.
KaraokeAreaViewFactory g_viewFactory;
constexpr float kWaitingTextPx = 40;
}  // namespace

void SetKaraokeAreaViewFactory(KaraokeAreaViewFactory factory) {
    g_viewFactory = std::move(factory);
}

std::unique_ptr<IKaraokeAreaView> MakeKaraokeAreaView() {
    return g_viewFactory ? g_viewFactory() : nullptr;
}

// lyricValid_ is false whenever lyric is null, so the lyric painter is never handed a null lyric.
CKaraokeWnd::CKaraokeWnd(ILyric* lyric, bool lyricValid, std::unique_ptr<IKaraokeAreaView> view)
    : lyric_(lyric), lyricValid_(lyricValid && lyric != nullptr), view_(std::move(view)) {}

CKaraokeWnd::~CKaraokeWnd() = default;

platform::Point CKaraokeWnd::PictureOrigin(bool largeLayout) {
    return largeLayout ? platform::Point{298, 178} : platform::Point{117, 54};
}

void CKaraokeWnd::SetUp(const KaraokeAreaSetup& setup) {
    large_ = setup.largeLayout;
    lyrics_.SetLargeLayout(setup.largeLayout);
    lyrics_.Reset();
    background_ = CxSkinImageCache::Instance().Load(
        setup.programFolder + (setup.largeLayout ? L"skin/1550/img28-1.png" : L"skin/img28-1.png"));
    if (view_) {
        view_->Setup(setup);
    }
}

void CKaraokeWnd::SetPosition(int positionMs) {
    position_ = positionMs;
    if (view_) {
        // SetPosition itself does not repaint. Only the view is told.
        view_->SetPosition(positionMs, started_);
    }
}

void CKaraokeWnd::ResetMarker() {
    started_ = false;
    SetPosition(0);
    InvalidateRect(nullptr);
}

void CKaraokeWnd::SetPhase(KaraokeAreaPhase phase) {
    // A repaint is requested only when the phase actually changes.
    if (phase_ != phase) {
        phase_ = phase;
        InvalidateRect(nullptr);
    }
}

void CKaraokeWnd::DrawWaitingText(platform::Graphics& g, const platform::Rect& area) {
    if (waitingText_.empty()) {
        return;
    }
    platform::TextFormat format;
    format.align = platform::TextFormat::Align::Center;
    format.lineAlign = platform::TextFormat::Align::Center;
    g.DrawText(waitingText_, platform::Font{LyricPainter::kFace, kWaitingTextPx},
               {0, 0, static_cast<float>(area.Width()), static_cast<float>(area.Height())},
               platform::Brush::Solid(platform::Color::Argb(0xFFFFFFFF)), format);
}

void CKaraokeWnd::Draw(platform::Graphics& g, const platform::Rect*) {
    const platform::Rect area = GetClientRect();
    // The lyrics are a callback so the view can decide where among its own layers they are
    // painted.
    const auto lyrics = [this, &area](platform::Graphics& target) {
        if (lyricValid_) {
            lyrics_.Paint(target, area, *lyric_, position_);
        }
    };
    if (view_) {
        view_->Paint(g, area, phase_, lyrics);
        return;
    }
    // Filled, not cleared: the clip of a child's paint is its parent's.
    g.FillRect({0, 0, static_cast<float>(area.Width()), static_cast<float>(area.Height())},
               platform::Brush::Solid(platform::Color::Argb(0xFF000000)));
    if (background_) {
        const platform::Point origin = PictureOrigin(large_);
        g.DrawImage(background_->Frame(0), static_cast<float>(origin.x),
                    static_cast<float>(origin.y));
    }
    // In the results phase without a view only the black ground and the picture are drawn.
    if (phase_ == KaraokeAreaPhase::kSinging) {
        lyrics(g);
    } else if (phase_ == KaraokeAreaPhase::kWaiting) {
        DrawWaitingText(g, area);
    }
}

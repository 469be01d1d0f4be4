/*
 * A text label whose text can be set from any thread under a mutex, while only the user-interface
 * thread asks for a redraw. Draw copies the text under the lock, then sets text, font, alignment
 * (no wrap, vertically centred) and box on the layout each time before drawing it in one solid
 * colour.
 */
#include "karaoke/window/CxSkinStatic.h"

#include "platform/ui/UiLoop.h"
#include "ui/controls/CLayerDialog.h"

void CxSkinStatic::SetText(const std::wstring& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Setting the same text again neither stores it nor asks for a redraw.
        if (text_ == text) {
            return;
        }
        text_ = text;
    }
    // Only the user-interface thread asks for the redraw; another thread's
    // text shows at the next paint.
    CLayerDialog* host = Host();
    if (host != nullptr && host->Loop() != nullptr && host->Loop()->OnLoopThread()) {
        InvalidateRect(nullptr);
    }
}

std::wstring CxSkinStatic::GetText() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
}

void CxSkinStatic::Draw(platform::Graphics& g, const platform::Rect*) {
    // GetText returns a copy, so the lock is not held while the layout is built and drawn.
    layout_.SetText(GetText());
    layout_.SetFont(font_);
    platform::TextFormat format;
    format.align =
        centred_ ? platform::TextFormat::Align::Center : platform::TextFormat::Align::Near;
    format.lineAlign = platform::TextFormat::Align::Center;
    format.wrap = false;
    layout_.SetFormat(format);
    layout_.SetBox(static_cast<float>(rect_.Width()), static_cast<float>(rect_.Height()));
    layout_.Draw(g, {0, 0}, platform::Brush::Solid(platform::Color::Argb(colour_)));
}

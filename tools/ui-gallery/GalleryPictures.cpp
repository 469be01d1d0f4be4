/*
 * Draws the shared gallery pictures with the platform graphics layer, writes them as PNG files and
 * one animated GIF under root/Skin/Gallery, and returns their paths in a GalleryPictures. Each
 * drawing helper returns a fresh Surface, and Save writes it and yields its path. Save returns an
 * empty string when a PNG write fails, so that picture's field is left empty instead of raising an
 * error.
 */
#include "GalleryPictures.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "GifWriter.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"
#include "platform/text/Utf.h"

using platform::Brush;
using platform::Color;
using platform::Graphics;
using platform::Path;
using platform::Pen;
using platform::RectF;
using platform::Surface;

namespace {

constexpr int kButtonW = 110, kButtonH = 36;
constexpr int kBox = 18;

std::wstring Save(const Surface& s, const std::filesystem::path& folder, const char* name) {
    const std::filesystem::path file = folder / name;
    const std::wstring path = platform::FromUtf8(file.string());
    return s.SavePng(path) ? path : std::wstring();
}

// A glassy rounded button face between two colours, with a rim.
Surface ButtonFace(std::uint32_t top, std::uint32_t bottom, std::uint32_t rim) {
    Surface s(kButtonW, kButtonH);
    Graphics g(s);
    g.SetSmoothing(platform::Smoothing::AntiAlias);
    Path face;
    // The face is inset by one pixel so the 1.5-pixel rim stays inside the 110 by 36 surface. The
    // shine covers about the top half, a 104 by 15 rectangle starting at (3, 3).
    face.AddRoundedRect({1, 1, kButtonW - 2.0f, kButtonH - 2.0f}, 8);
    g.FillPath(face, Brush::Linear({0, 0}, {0, kButtonH}, Color::Argb(top), Color::Argb(bottom)));
    Path shine;
    shine.AddRoundedRect({3, 3, kButtonW - 6.0f, kButtonH / 2.0f - 3}, 6);
    g.FillPath(shine, Brush::Solid(Color::Argb(0x30FFFFFF)));
    g.DrawPath(face, Pen{Color::Argb(rim), 1.5f});
    return s;
}

Surface Box(bool checked, bool over, bool disabled) {
    Surface s(kBox, kBox);
    Graphics g(s);
    g.SetSmoothing(platform::Smoothing::AntiAlias);
    Path box;
    box.AddRoundedRect({1.5f, 1.5f, kBox - 3.0f, kBox - 3.0f}, 3);
    // The disabled state is checked first, so it overrides hover. The border colour follows the
    // same order.
    const std::uint32_t fill = disabled ? 0xFF55555C : (over ? 0xFF3E4C6E : 0xFF2A3350);
    g.FillPath(box, Brush::Solid(Color::Argb(fill)));
    g.DrawPath(box,
               Pen{Color::Argb(disabled ? 0xFF77777F : (over ? 0xFFFFD27A : 0xFF9AA8D0)), 1.5f});
    if (checked) {
        Path tick;
        // The tick's three points lie within 4.5 to 13.5 on each axis, which keeps the 2.5-pixel
        // stroke inside the 18-pixel box.
        tick.MoveTo(4.5f, 9.5f);
        tick.LineTo(7.8f, 13);
        tick.LineTo(13.5f, 5);
        g.DrawPath(tick, Pen{Color::Argb(disabled ? 0xFF9999A0 : 0xFFFFC940), 2.5f});
    }
    return s;
}

Surface Radio(bool checked, bool over) {
    Surface s(kBox, kBox);
    Graphics g(s);
    g.SetSmoothing(platform::Smoothing::AntiAlias);
    Path ring;
    ring.AddEllipse({1.5f, 1.5f, kBox - 3.0f, kBox - 3.0f});
    g.FillPath(ring, Brush::Solid(Color::Argb(over ? 0xFF3E4C6E : 0xFF2A3350)));
    g.DrawPath(ring, Pen{Color::Argb(over ? 0xFFFFD27A : 0xFF9AA8D0), 1.5f});
    if (checked) {
        Path dot;
        // The dot is inset 5 pixels on each side, so it is 8 pixels across and centred at (9, 9),
        // the centre of the ring.
        dot.AddEllipse({5, 5, kBox - 10.0f, kBox - 10.0f});
        g.FillPath(dot, Brush::Solid(Color::Argb(0xFFFFC940)));
    }
    return s;
}

Surface Note() {
    Surface s(16, 18);
    Graphics g(s);
    g.SetSmoothing(platform::Smoothing::AntiAlias);
    Path head;
    // Two note heads with a stem rising from each head's right side, joined by a thicker beam
    // across the stem tops.
    head.AddEllipse({1, 11, 7, 6});
    g.FillPath(head, Brush::Solid(Color::Argb(0xFFFFFFFF)));
    Path head2;
    head2.AddEllipse({8, 9, 7, 6});
    g.FillPath(head2, Brush::Solid(Color::Argb(0xFFFFFFFF)));
    g.DrawLine({7.3f, 14}, {7.3f, 2}, Pen{Color::Argb(0xFFFFFFFF), 1.6f});
    g.DrawLine({14.3f, 12}, {14.3f, 1}, Pen{Color::Argb(0xFFFFFFFF), 1.6f});
    g.DrawLine({7.3f, 2.5f}, {14.3f, 1.5f}, Pen{Color::Argb(0xFFFFFFFF), 2.5f});
    return s;
}

// A small landscape: sky, sun and hills.
Surface Photo() {
    Surface s(160, 100);
    Graphics g(s);
    g.SetSmoothing(platform::Smoothing::AntiAlias);
    g.FillRect({0, 0, 160, 100},
               Brush::Linear({0, 0}, {0, 100}, Color::Argb(0xFF3A7BD5), Color::Argb(0xFFF4C9A0)));
    Path sun;
    sun.AddEllipse({105, 14, 30, 30});
    g.FillPath(sun, Brush::Solid(Color::Argb(0xFFFFE27A)));
    Path hills;
    hills.MoveTo(0, 100);
    hills.LineTo(0, 70);
    // The two curves join at (100, 62), and the path closes along the bottom edge. The green
    // gradient starts at y 50, just above the highest point of the hills.
    hills.BezierTo(40, 40, 70, 90, 100, 62);
    hills.BezierTo(125, 45, 145, 60, 160, 55);
    hills.LineTo(160, 100);
    hills.Close();
    g.FillPath(hills,
               Brush::Linear({0, 50}, {0, 100}, Color::Argb(0xFF3C9D5D), Color::Argb(0xFF1E5A34)));
    return s;
}

Surface Background(int w, int h) {
    Surface s(w, h);
    Graphics g(s);
    g.SetSmoothing(platform::Smoothing::AntiAlias);
    g.FillRect({0, 0, static_cast<float>(w), static_cast<float>(h)},
               Brush::Linear({0, 0}, {0, static_cast<float>(h)}, Color::Argb(0xFF1D2238),
                             Color::Argb(0xFF2B1D3A)));
    // A header band.
    g.FillRect({0, 0, static_cast<float>(w), 54}, Brush::Solid(Color::Argb(0x40000000)));
    // The line marks the bottom of the 54-pixel header band drawn just above it.
    g.DrawLine({0, 54}, {static_cast<float>(w), 54}, Pen{Color::Argb(0x60FFC940), 1});
    return s;
}

// Twelve frames of a turning ring of dots.
std::vector<GifFrame> Spinner() {
    std::vector<GifFrame> frames;
    constexpr int kFrames = 12;
    for (int f = 0; f < kFrames; ++f) {
        // Each frame is 48 by 48 and uses the same delay value, 80.
        GifFrame frame{Surface(48, 48), 80};
        Graphics g(frame.picture);
        g.SetSmoothing(platform::Smoothing::AntiAlias);
        for (int i = 0; i < kFrames; ++i) {
            const double a = 2 * M_PI * i / kFrames;
            // The dot whose index equals the frame number has age 0 and is drawn largest and
            // brightest. Age counts backwards around the ring, so in frame 0 dot 11 has age 1
            // (radius 4) and dot 1 has age 11 (radius 3).
            const int age = (f - i + kFrames) % kFrames;
            const float r = age == 0 ? 5.0f : (age < 4 ? 4.0f : 3.0f);
            const std::uint32_t colour =
                age == 0 ? 0xFFFFC940 : (age < 4 ? 0xFFE08A50 : 0xFF6A70A0);
            Path dot;
            // Dots sit on a circle of radius 17 around (24, 24). The largest dot, radius 5,
            // reaches at most 46 and so stays inside the frame.
            dot.AddEllipse({static_cast<float>(24 + 17 * std::cos(a)) - r,
                            static_cast<float>(24 + 17 * std::sin(a)) - r, 2 * r, 2 * r});
            g.FillPath(dot, Brush::Solid(Color::Argb(colour)));
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace

GalleryPictures MakeGalleryPictures(const std::filesystem::path& root) {
    const std::filesystem::path folder = root / "Skin" / "Gallery";
    // Succeeds when the folder already exists, so repeated runs reuse it.
    std::filesystem::create_directories(folder);
    GalleryPictures p;
    p.background = Save(Background(820, 600), folder, "background.png");
    p.button = Save(ButtonFace(0xFF4A5A8C, 0xFF2C3760, 0xFF7E8CC0), folder, "button.png");
    p.buttonOver = Save(ButtonFace(0xFF5C70B0, 0xFF34427A, 0xFFFFD27A), folder, "button-over.png");
    p.buttonDown = Save(ButtonFace(0xFF222B4C, 0xFF3A4878, 0xFFFFC940), folder, "button-down.png");
    p.buttonDisabled =
        Save(ButtonFace(0xFF4A4A52, 0xFF35353C, 0xFF5A5A64), folder, "button-disabled.png");
    p.buttonSelected =
        Save(ButtonFace(0xFFD08A2C, 0xFF9A5418, 0xFFFFD27A), folder, "button-selected.png");
    p.buttonSelectedOver =
        Save(ButtonFace(0xFFE8A040, 0xFFB06420, 0xFFFFF0C0), folder, "button-selected-over.png");
    p.boxOff = Save(Box(false, false, false), folder, "box.png");
    p.boxOffOver = Save(Box(false, true, false), folder, "box-over.png");
    p.boxOn = Save(Box(true, false, false), folder, "box-on.png");
    p.boxOnOver = Save(Box(true, true, false), folder, "box-on-over.png");
    p.boxDisabled = Save(Box(false, false, true), folder, "box-disabled.png");
    p.radioOff = Save(Radio(false, false), folder, "radio.png");
    p.radioOffOver = Save(Radio(false, true), folder, "radio-over.png");
    p.radioOn = Save(Radio(true, false), folder, "radio-on.png");
    p.radioOnOver = Save(Radio(true, true), folder, "radio-on-over.png");
    p.note = Save(Note(), folder, "note.png");
    p.photo = Save(Photo(), folder, "photo.png");
    const std::filesystem::path spinner = folder / "spinner.gif";
    // The spinner path is set only when the GIF is written; otherwise that field keeps its
    // default.
    if (WriteGif(spinner.string(), Spinner())) {
        p.spinner = platform::FromUtf8(spinner.string());
    }
    return p;
}

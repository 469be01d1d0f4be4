/*
 * Loads the result views' skin pictures by name. Two helpers treat a null picture as nothing:
 * PictureBox gives a zero-size rectangle and DrawPicture draws nothing. Pictures shared by both
 * layouts come from Skin/. The score layer, the background and the total score background come
 * from the layout's own folder.
 */
#include "evaluation/views/ResultPictures.h"

#include "platform/paths/PathResolver.h"

namespace evaluation::views {
namespace {

Picture LoadPicture(const std::wstring& folder, const std::wstring& name) {
    // The joined path goes through ResolveSkinPath before it is loaded.
    return platform::Image::Load(platform::ResolveSkinPath(folder + name));
}

}  // namespace

ResultPictures ResultPictures::Load(const std::wstring& programFolder, bool large) {
    const std::wstring skin = programFolder + L"Skin/";
    // own is Skin/1550/ for the large layout and Skin/ otherwise, so only the three pictures
    // loaded from own differ between the layouts.
    const std::wstring own = large ? skin + L"1550/" : skin;
    ResultPictures p;
    p.upWave = LoadPicture(skin, L"PUWav.png");
    p.downWave = LoadPicture(skin, L"PDWav.png");
    p.vibratoWave = LoadPicture(skin, L"VWav.png");
    p.arrow = LoadPicture(skin, L"Arrow.png");
    p.upSmall = LoadPicture(skin, L"UPSmall.png");
    p.downSmall = LoadPicture(skin, L"DPSmall.png");
    p.vibratoSmall = LoadPicture(skin, L"VSmall.png");
    p.featuresBg = LoadPicture(skin, L"FeaturesBg.png");
    p.scoreLayer = LoadPicture(own, L"ScoreLayer2X.png");
    p.background = LoadPicture(own, L"img28-1.png");
    p.volume = LoadPicture(skin, L"Volume.png");
    p.recording = LoadPicture(skin, L"Recording.png");
    // Waiting pictures C0 to C7, one for each slot of the 8-entry array.
    for (std::size_t i = 0; i < p.waiting.size(); ++i) {
        p.waiting[i] = LoadPicture(skin, L"C" + std::to_wstring(i) + L".png");
    }
    for (std::size_t i = 0; i < 10; ++i) {
        p.digits[i] = LoadPicture(skin, L"N" + std::to_wstring(i) + L".png");
    }
    // Slot 10 holds the point, matching kDotPicture in the score glyphs.
    p.digits[10] = LoadPicture(skin, L"NDot.png");
    p.totalScoreBg = LoadPicture(own, L"TotalScoreBg.png");
    p.radarBg = LoadPicture(skin, L"RadarBg.png");
    p.scoreBg = LoadPicture(skin, L"ScoreBg.png");
    return p;
}

platform::RectF PictureBox(const Picture& picture, float x, float y) {
    if (!picture) {
        // Keeps the corner but has zero width and height.
        return {x, y, 0, 0};
    }
    return {x, y, static_cast<float>(picture->Width()), static_cast<float>(picture->Height())};
}

void DrawPicture(platform::Graphics& g, const Picture& picture, float x, float y, float opacity) {
    if (picture) {
        // Only frame 0 is drawn, so an image with several frames shows its first one.
        g.DrawImage(picture->Frame(0), x, y, opacity);
    }
}

}  // namespace evaluation::views

// vokari-cli skin: a fixture window rendered headless matches its expected
// picture, and the check lists each planted fault of a broken skin.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "CliRun.h"
#include "platform/draw/Image.h"
#include "platform/text/Utf.h"

namespace {

using cli_test::RunCli;

const std::string kFixtures = std::string(VOKARI_SOURCE_DIR) + "/tests/ui/cml/fixture/";
const std::string kGoodSkin = kFixtures + "good/Skin/Vokari";

// The process id in the name keeps concurrent test processes from writing the same file.
std::string TempPng(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("vokari-skin-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// Extracts the 8-bit channel at shift 0, 8, 16 or 24 of a 32-bit pixel.
int Channel(std::uint32_t argb, int shift) {
    return static_cast<int>((argb >> shift) & 0xFF);
}

// Share of pixels where some channel differs by more than tolerance.
double DifferingShare(const platform::Surface& a, const platform::Surface& b, int tolerance) {
    // Walks a's size, so b must be at least as large; a pixel counts once however many channels
    // differ. For 240x160 pixels, 384 differing gives exactly 0.01.
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            for (int shift : {0, 8, 16, 24}) {
                if (std::abs(Channel(a.Pixel(x, y), shift) - Channel(b.Pixel(x, y), shift)) >
                    tolerance) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return static_cast<double>(differing) / (a.Width() * a.Height());
}

TEST(SkinCommand, RendersTheFixtureWindowAsExpected) {
    const std::string out = TempPng("en.png");
    const auto run = RunCli(
        {"skin", "render", "FixtureWindow", "--skin", kGoodSkin, "--handler-stubs", "--out", out});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto picture = platform::Image::Load(platform::FromUtf8(out));
    const auto expected =
        platform::Image::Load(platform::FromUtf8(kFixtures + "expected/FixtureWindow.en-US.png"));
    ASSERT_TRUE(picture && expected);
    const platform::Surface& got = picture->Frame(0);
    ASSERT_EQ(got.Width(), 240);
    ASSERT_EQ(got.Height(), 160);
    // Text edges may differ with the font build; shapes and pictures may not.
    EXPECT_LT(DifferingShare(got, expected->Frame(0), 40), 0.01);
    EXPECT_EQ(got.Pixel(5, 5), 0xFF203050u);      // window background picture
    EXPECT_EQ(got.Pixel(22, 22), 0xFFE08020u);    // button picture from the keyed style
    EXPECT_EQ(got.Pixel(140, 40), 0xFF00FF00u);   // ellipse centre
    EXPECT_EQ(got.Pixel(200, 35), 0xFFFFFF00u);   // page placed by Embed
    EXPECT_EQ(got.Pixel(200, 110), 0xFFC02020u);  // picture stretched to 40x40
    // These two probes bound the stretched picture: it still covers 219,129 and has ended before
    // 221,131, where the background shows.
    EXPECT_EQ(got.Pixel(219, 129), 0xFFC02020u);
    EXPECT_EQ(got.Pixel(221, 131), 0xFF203050u);
    std::filesystem::remove(out);
}

TEST(SkinCommand, RendersAMenuDocumentAsTheOpenMenu) {
    const std::string out = TempPng("menu.png");
    const auto run = RunCli(
        {"skin", "render", "FixtureMenu", "--skin", kGoodSkin, "--handler-stubs", "--out", out});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto picture = platform::Image::Load(platform::FromUtf8(out));
    ASSERT_TRUE(picture);
    const platform::Surface& got = picture->Frame(0);
    // Five rows, one a separator, below each other.
    EXPECT_GT(got.Height(), 100);
    EXPECT_EQ(got.Pixel(5, 5), 0xFF2A323Cu);     // the menu's background
    EXPECT_EQ(got.Pixel(17, 108), 0xFFC02020u);  // the last item's icon
    std::filesystem::remove(out);
}

TEST(SkinCommand, RenderTakesACultureAndASize) {
    const std::string en = TempPng("en2.png"), zh = TempPng("zh.png");
    // Both renders must load; only the sized render's width is checked, and its stdout must report
    // the requested size.
    ASSERT_EQ(RunCli({"skin", "render", "FixtureWindow", "--skin", kGoodSkin, "--handler-stubs",
                      "--out", en})
                  .code,
              0);
    const auto run =
        RunCli({"skin", "render", "FixtureWindow", "--skin", kGoodSkin, "--handler-stubs",
                "--culture", "zh-TW", "--size", "300x200", "--out", zh});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("300x200"), std::string::npos);
    const auto a = platform::Image::Load(platform::FromUtf8(en));
    const auto b = platform::Image::Load(platform::FromUtf8(zh));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->Frame(0).Width(), 300);
    std::filesystem::remove(en);
    std::filesystem::remove(zh);
}

TEST(SkinCommand, CheckPassesACleanSkin) {
    const auto run = RunCli({"skin", "check", "--skin", kGoodSkin});
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("0 problem(s)"), std::string::npos) << run.out;
}

TEST(SkinCommand, CheckListsMissingPictureBadAttributeAndMissingKey) {
    // A broken skin exits 1 and lists each problem as file, element, attribute and value, followed
    // by the reason.
    const auto run = RunCli({"skin", "check", "--skin", kFixtures + "broken/Skin/Vokari"});
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_NE(run.out.find("BrokenWindow.cml: <Button> Image.MouseOver=\""), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("gone.png\": picture cannot be loaded"), std::string::npos);
    EXPECT_NE(run.out.find("<TextBlock> FontSize=\"big\": bad value"), std::string::npos);
    EXPECT_NE(run.out.find("<TextBlock> Text=\"ml_OnlyTwo\": language key has no text, the key "
                           "is shown [zh-TW]"),
              std::string::npos);
    // A property the control does not have is a note, not a problem.
    EXPECT_NE(
        run.out.find("note: markup: BrokenWindow.cml: <Slider> Ticks=\"0,50,100\": the control has "
                     "no such property"),
        std::string::npos)
        << run.out;
    // The count of three matches the missing picture, the bad FontSize and the missing language
    // key; the Slider note is not counted.
    EXPECT_NE(run.out.find("3 problem(s)"), std::string::npos);
}

TEST(SkinCommand, UsageErrors) {
    // Exit 2 for no subcommand, a render without --out, or a zero size; exit 1 for a window name
    // the skin does not have.
    EXPECT_EQ(RunCli({"skin"}).code, 2);
    EXPECT_EQ(RunCli({"skin", "render", "FixtureWindow", "--skin", kGoodSkin}).code, 2);
    EXPECT_EQ(RunCli({"skin", "render", "FixtureWindow", "--size", "0x5", "--out", "x.png"}).code,
              2);
    EXPECT_EQ(
        RunCli({"skin", "render", "Nothing", "--skin", kGoodSkin, "--out", TempPng("none.png")})
            .code,
        1);
}

}  // namespace

// vokari-cli views: a kept performance drawn headless equals the result
// views' reference picture, and a live run draws and reports the numbers it
// wrote into the score files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "CliRun.h"
#include "evaluation/ScoreFiles.h"
#include "platform/draw/Image.h"
#include "platform/text/Utf.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using cli_test::RunCli;

const std::string kViews = std::string(VOKARI_SOURCE_DIR) + "/tests/evaluation/views/fixtures/";
const fs::path kDemo = fs::path(VOKARI_BIN_DIR) / "demo";

std::shared_ptr<platform::Image> Load(const std::string& path) {
    return platform::Image::Load(platform::FromUtf8(path));
}

TEST(ViewsCommand, AKeptPerformanceDrawsAsTheViewsReferencePicture) {
    const testing_support::TempDir dir;
    const std::string out = dir.File("graph.png");
    // Draws the kept morning-walk-good performance at 14000 ms in the large size; stdout must
    // report its total and the number counted.
    const auto r = RunCli({"views", "render", "--replay", kViews + "morning-walk-good", "--out",
                           out, "--position", "14000", "--large"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("total 90.411 counted 6"), std::string::npos) << r.out;
    const auto drawn = Load(out);
    const auto reference = Load(kViews + "reference/graph-large.png");
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(drawn->Width(), reference->Width());
    ASSERT_EQ(drawn->Height(), reference->Height());
    // Exact pixel values are compared; fewer than one pixel in 200 may differ.
    int differing = 0;
    for (int y = 0; y < drawn->Height(); ++y) {
        for (int x = 0; x < drawn->Width(); ++x) {
            differing += drawn->Frame(0).Pixel(x, y) != reference->Frame(0).Pixel(x, y);
        }
    }
    EXPECT_LT(differing, drawn->Width() * drawn->Height() / 200);
}

TEST(ViewsCommand, BadUsageAndMissingFiles) {
    const testing_support::TempDir dir;
    // Exit 2 for no subcommand, a render without --out, and the phase "lyrics", while "results" is
    // accepted.
    EXPECT_EQ(RunCli({"views"}).code, 2);
    EXPECT_EQ(RunCli({"views", "render", "--replay", dir.Path().string()}).code, 2) << "no --out";
    EXPECT_EQ(RunCli({"views", "render", "--replay", dir.Path().string(), "--out",
                      dir.File("x.png"), "--phase", "lyrics"})
                  .code,
              2);
    // An empty folder: drawn without an evaluation, and said so.
    const auto r = RunCli({"views", "render", "--replay", dir.Path().string(), "--out",
                           dir.File("empty.png"), "--phase", "results"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("no evaluation"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir.File("empty.png")));
    // A live run whose lyric and voice files do not exist exits 3.
    EXPECT_EQ(RunCli({"views", "live", "--lyric", dir.File("none.lrc"), "--voice",
                      dir.File("none.wav"), "--record", dir.File("rec"), "--graph",
                      dir.File("g.png"), "--results", dir.File("r.png")})
                  .code,
              3);
}

TEST(ViewsCommand, ALiveRunReportsTheTotalItWroteIntoTheScoreFiles) {
    const fs::path song = kDemo / "morning-walk";
    ASSERT_TRUE(fs::exists(song / "lyric.hlf")) << "the demo content is generated at build time";
    const testing_support::TempDir dir;
    const auto r =
        RunCli({"views", "live", "--lyric", (song / "lyric.hlf").string(), "--voice",
                (song / "singer-good.wav").string(), "--record", dir.File("record"), "--at",
                "14000", "--graph", dir.File("g.png"), "--results", dir.File("r.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    float total = -1;
    // The total is read back from VocalFeatureTrack.txt in the record folder that the live run
    // wrote.
    ASSERT_TRUE(evaluation::ReadTotalScore(
        platform::FromUtf8(dir.File("record/VocalFeatureTrack.txt")), total));
    char expected[32];
    // %g prints at most six significant digits, so a total of 90.411 gives "total 90.411 ", which
    // must begin stdout.
    std::snprintf(expected, sizeof expected, "total %g ", static_cast<double>(total));
    EXPECT_EQ(r.out.rfind(expected, 0), 0u) << r.out;
    const auto graph = Load(dir.File("g.png"));
    const auto results = Load(dir.File("r.png"));
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(results, nullptr);
    // The live graph must be 1020 pixels wide and the results picture 588 high.
    EXPECT_EQ(graph->Width(), 1020);
    EXPECT_EQ(results->Height(), 588);
}

}  // namespace

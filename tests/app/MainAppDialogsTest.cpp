// The application object's message box and waiting dialog: the plain
// channel of the seams until the skinned dialogs exist, then the dialogs,
// with the start-up's messages centred and the pages' ones at their offsets.
#include <gtest/gtest.h>

#include "RecordingSeams.h"
#include "pages/IShellDialogs.h"

namespace {

// Stands in for the skinned dialogs and records every call. It answers 7 and 1, values unlike the
// plain channel's, so a test can tell which side answered.
class RecordingDialogs : public IShellDialogs {
  public:
    struct Box {
        CLayerDialog* parent;
        int style;
        std::wstring text1;
        std::optional<std::wstring> text2;
        int type, x, y;
    };
    int ShowMessageBox(CLayerDialog* parent, int style, const std::wstring& text1,
                       const std::optional<std::wstring>& text2, int type, int x, int y) override {
        boxes.push_back({parent, style, text1, text2, type, x, y});
        return 7;
    }
    int RunWithWaitingDialog(const CWaitingWorker::Job&, void* context, const std::wstring& prompt,
                             bool alternate, const platform::Rect& rect) override {
        waits.push_back(prompt);
        lastContext = context;
        lastAlternate = alternate;
        lastRect = rect;
        return 1;
    }
    std::vector<Box> boxes;
    std::vector<std::wstring> waits;
    void* lastContext = nullptr;
    bool lastAlternate = false;
    platform::Rect lastRect{};
};

TEST(MainAppDialogs, BeforeTheDialogsExistMessagesTakeThePlainChannelAndNoJobRuns) {
    RecordingSeams seams;
    CMainApp app(seams);
    // Without dialogs the message goes to the seams, whose answer 1 is returned. The recorded line
    // leaves the absent second text empty between the two spaces.
    EXPECT_EQ(app.ShowMessageBox(nullptr, 1, L"title", std::nullopt, 16, 360, 185), 1);
    EXPECT_EQ(seams.Calls(), std::vector<std::string>{"ShowMessageBox 1 title  16"});
    bool ran = false;
    const int result = app.RunWithWaitingDialog(
        [&](CWaitingWorker&) {
            ran = true;
            return true;
        },
        nullptr, L"Loading", false, {});
    // With no waiting dialog the job is never started and the call returns 2.
    EXPECT_EQ(result, 2);
    EXPECT_FALSE(ran);
}

TEST(MainAppDialogs, OnceInstalledTheDialogsShowEveryMessageAndRunEveryJob) {
    RecordingSeams seams;
    RecordingDialogs dialogs;
    CMainApp app(seams);
    // dialogs is declared before app, so it outlives the application that points at it.
    app.SetShellDialogs(&dialogs);
    // The start-up's form: centred, with its second text.
    EXPECT_EQ(app.ShowMessageBox(3, L"driver", L"caption", 0), 7);
    // The pages' form: at the offsets, without a second text.
    EXPECT_EQ(app.ShowMessageBox(nullptr, 3, L"empty", std::nullopt, 16, 360, 185), 7);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    // The four-argument start-up form reaches the dialogs with -1 for both coordinates and keeps
    // its second text.
    EXPECT_EQ(dialogs.boxes[0].x, -1);
    EXPECT_EQ(dialogs.boxes[0].y, -1);
    EXPECT_EQ(dialogs.boxes[0].text2, std::optional<std::wstring>(L"caption"));
    EXPECT_EQ(dialogs.boxes[1].x, 360);
    EXPECT_EQ(dialogs.boxes[1].y, 185);
    EXPECT_FALSE(dialogs.boxes[1].text2.has_value());
    // Once dialogs are installed, nothing goes to the plain channel.
    EXPECT_TRUE(seams.Calls().empty());

    int context = 0;
    const platform::Rect list{1, 2, 3, 4};
    EXPECT_EQ(app.RunWithWaitingDialog([](CWaitingWorker&) { return true; }, &context, L"More",
                                       true, list),
              1);
    EXPECT_EQ(dialogs.waits, std::vector<std::wstring>{L"More"});
    // The context, alternate flag and rectangle reach the dialogs unchanged, and the dialogs'
    // answer 1 is returned.
    EXPECT_EQ(dialogs.lastContext, &context);
    EXPECT_TRUE(dialogs.lastAlternate);
    EXPECT_EQ(dialogs.lastRect, list);
}

}  // namespace

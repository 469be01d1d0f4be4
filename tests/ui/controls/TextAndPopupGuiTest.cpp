// The text box, menus and sliders on a real X server: the virtual one the
// display tests of this folder start (SkinControlsGuiTest), with input from
// xdotool and the clipboard read and written by xclip from outside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "FamilyFixture.h"
#include "platform/clock/Clock.h"
#include "platform/text/Utf.h"
#include "platform/ui/UiBackends.h"
#include "platform/ui/UiLoop.h"
#include "support/LoopPump.h"
#include "ui/controls/CxSkinMenu.h"
#include "ui/controls/CxSkinSlider.h"
#include "ui/controls/CxSkinTextBox.h"

namespace family_test {
namespace {

// Drives the text box, its context menu and a slider on the shared X display, typing and clicking
// with xdotool and reading or filling the clipboard with xclip. The TextAndPopupGui fixture keeps
// one backend and loop for the suite. For each test it builds a scratch directory and a 360 x 200
// dialog holding a text box named "q" that reports to a MenuOpener. Commands that need the loop to
// answer them while they run, such as clipboard reads, timed typing and drags, go through
// RunServing. RunServing runs them in the background and pumps until a marker file appears.
int Shell(const std::string& command) {
    return std::system(command.c_str());
}

// Reads the whole file as bytes; a missing file yields an empty string.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens the context menu of the box it listens to, at the caret.
class MenuOpener : public Log {
  public:
    // Logs the event as usual, then fills the menu and pops it up at the caret. menu and box must
    // be set before any right click reaches the box.
    void OnContextMenu(const std::wstring& name) override {
        Log::OnContextMenu(name);
        menu->AddItem(IxSkinTextBox::kCopy, L"Copy", 0, 0);
        menu->AddItem(IxSkinTextBox::kSelectAll, L"Select all", 0, 0);
        menu->TrackPopup(box->GetCaretScreenPosition());
    }
    CxSkinMenu* menu = nullptr;
    CxSkinTextBox* box = nullptr;
};

class TextAndPopupGui : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        backend_ = platform::OpenUiBackend().release();
        loop_ = new platform::UiLoop(*backend_, platform::SystemClock());
    }
    static void TearDownTestSuite() {
        delete loop_;
        delete backend_;
        loop_ = nullptr;
        backend_ = nullptr;
    }
    void SetUp() override {
        // Fails each test at once if the backend is not GTK or a helper program is missing.
        ASSERT_EQ(backend_->Kind(), platform::UiBackendKind::Gtk) << "no display";
        ASSERT_EQ(Shell("command -v xdotool >/dev/null && command -v xclip >/dev/null"), 0)
            << "the display tests need xdotool and xclip";
        // A random directory for each test keeps marker and output files from leaking between
        // tests.
        dir_ = std::filesystem::temp_directory_path() /
               ("vokari-textgui-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir_);
        dialog_ = std::make_unique<Host>(*loop_);
        dialog_->SetDialogSize(360, 200);
        dialog_->Create();
        ASSERT_TRUE(dialog_->Open());
        box_ = new CxSkinTextBox();
        box_->SetName(L"q");
        box_->SetListener(&log_);
        // The box spans 20..340 by 20..50, which contains the points FocusBox and the menu test
        // click.
        box_->Create({20, 20, 340, 50}, dialog_.get(), 1);
        dialog_->ShowDialog(true);
        Pump(300);
    }
    void TearDown() override {
        // Destroys the dialog before pumping, so its teardown messages are handled before the next
        // test builds a new one.
        dialog_.reset();
        Pump(100);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static void Pump(unsigned ms) { testing_support::PumpFor(*loop_, *backend_, ms); }
    template <typename Done>
    static bool PumpUntil(Done done, unsigned ms = 10000) {
        return testing_support::PumpUntil(*loop_, *backend_, done, ms);
    }
    std::string At(int x, int y) const {
        const platform::Rect r = loop_->GetRect(dialog_->Window());
        return std::to_string(r.left + x) + " " + std::to_string(r.top + y);
    }
    // Runs command in the background while the loop keeps serving the
    // clipboard; its output.
    std::string RunServing(const std::string& command) {
        const auto out = dir_ / "out";
        const auto done = dir_ / "done";
        // Removes a marker left by an earlier call; otherwise the wait would end at once.
        std::filesystem::remove(done);
        // The subshell touches the marker only after the command exits. The trailing & returns
        // from system at once, so the loop can serve clipboard requests from the command.
        Shell("(" + command + " >'" + out.string() + "' 2>/dev/null; touch '" + done.string() +
              "') &");
        EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(done); }));
        // If the wait timed out, whatever output exists so far is returned and the EXPECT reports
        // the failure.
        return ReadFile(out);
    }
    void FocusBox() {
        ASSERT_EQ(Shell("xdotool mousemove " + At(100, 35) + " click 1"), 0);
        // Waits until the click has actually given the box the focus, so typed keys are not lost.
        ASSERT_TRUE(PumpUntil([&] { return box_->IsFocused(); }));
    }

    static platform::UiBackend* backend_;
    static platform::UiLoop* loop_;
    std::filesystem::path dir_;
    std::unique_ptr<Host> dialog_;
    CxSkinTextBox* box_ = nullptr;
    MenuOpener log_;
};

platform::UiBackend* TextAndPopupGui::backend_ = nullptr;
platform::UiLoop* TextAndPopupGui::loop_ = nullptr;

TEST_F(TextAndPopupGui, TypedAsciiAndChineseLandInTheTextBox) {
    FocusBox();
    // In the background: the keyboard mapping xdotool sets up for a character
    // must still hold when the loop reads the key.
    RunServing("xdotool type --delay 60 'Sing 42'");
    EXPECT_TRUE(PumpUntil([&] { return box_->GetText() == L"Sing 42"; }))
        << platform::ToUtf8(box_->GetText());
    // The same path for non-ASCII characters; the expected text keeps what was typed before.
    RunServing("xdotool type --delay 120 '周杰伦'");
    EXPECT_TRUE(PumpUntil([&] { return box_->GetText() == L"Sing 42周杰伦"; }))
        << platform::ToUtf8(box_->GetText());
}

TEST_F(TextAndPopupGui, CopiedTextIsReadOutsideAndOutsideTextIsPasted) {
    FocusBox();
    box_->SetText(L"Vokari 卡拉OK");
    box_->SelectAll();
    box_->Copy();
    // xclip asks this process for the clipboard, which RunServing's pumping answers.
    EXPECT_EQ(RunServing("xclip -o -selection clipboard"), "Vokari 卡拉OK");

    // printf '%s' writes no trailing newline, and xclip then owns the clipboard.
    Shell("printf '%s' '月亮代表我的心' | xclip -i -selection clipboard");
    Pump(200);
    box_->SetText(L"");
    // Waits until the loop sees that new owner before pasting.
    ASSERT_TRUE(PumpUntil([&] { return box_->CanPaste(); }));
    box_->Paste();
    EXPECT_EQ(box_->GetText(), L"月亮代表我的心");
}

TEST_F(TextAndPopupGui, AMenuOpenedByARightClickClosesOnAClickElsewhere) {
    auto menu = std::make_unique<CxSkinMenu>(*loop_, dialog_->Window());
    log_.menu = menu.get();
    log_.box = box_;
    // A right click (button 3) in the box raises the context event, and MenuOpener then pops the
    // menu up.
    ASSERT_EQ(Shell("xdotool mousemove " + At(60, 35) + " click 3"), 0);
    ASSERT_TRUE(PumpUntil([&] { return menu->IsShown(); })) << "the menu opened";
    // The popup leaves the activation with the dialog.
    EXPECT_EQ(loop_->ActiveWindow(), dialog_->Window());
    // (300, 170) lies outside both the box and the menu.
    ASSERT_EQ(Shell("xdotool mousemove " + At(300, 170) + " click 1"), 0);
    EXPECT_TRUE(PumpUntil([&] { return !menu->IsShown(); })) << "the menu closed";
    EXPECT_EQ(log_.lines.front(), L"context:q");
}

TEST_F(TextAndPopupGui, ADraggedSliderReportsItsValuesInOrder) {
    auto* slider = new CxSkinSlider();
    slider->SetName(L"vol");
    slider->SetListener(&log_);
    // The thumb at 0 is centred at 20 + 6 = 26. The last steps pass the right end at 220, so the
    // drag ends clamped at 100.
    slider->Create({20, 100, 220, 120}, dialog_.get(), 2);
    slider->Redraw();
    Pump(200);
    // From the thumb at 0 to the right end in steps.
    std::string drag = "xdotool mousemove " + At(26, 110) + " mousedown 1";
    for (int x = 50; x <= 250; x += 25) {
        drag += " sleep 0.05 mousemove " + At(x, 110);
    }
    drag += " mouseup 1";
    // In the background, so that the loop sees every move rather than the last.
    RunServing(drag);
    ASSERT_TRUE(PumpUntil([&] {
        return !log_.lines.empty() && log_.lines.back().find(L"flag 0") != std::wstring::npos;
    }));
    EXPECT_EQ(slider->GetPos(), 100);
    double last = -1;
    // Every line before the last must be a change report with flag 1, and the values parsed after
    // '=' must rise strictly.
    for (std::size_t i = 0; i + 1 < log_.lines.size(); ++i) {
        const std::wstring& line = log_.lines[i];
        ASSERT_NE(line.find(L"flag 1"), std::wstring::npos) << platform::ToUtf8(line);
        const double value = std::stod(platform::ToUtf8(line.substr(line.find(L'=') + 1)));
        EXPECT_GT(value, last);
        last = value;
    }
    // At least four reports show that intermediate moves were seen, not just the end.
    EXPECT_GE(log_.lines.size(), 4u);
    EXPECT_EQ(log_.lines.back(), L"pos:vol=100 flag 0");
}

}  // namespace
}  // namespace family_test

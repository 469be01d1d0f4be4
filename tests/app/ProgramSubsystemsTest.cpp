/*
 * Checks ProgramSubsystems one step at a time. The karaoke steps start and stop the real subsystem
 * against a temp history folder, and a missing version manager answers false and logs it. The
 * dictionary step loads the program's language files by culture name. The markup controller can be
 * created only once a dictionary is loaded, and it sets the dialog environment until it is
 * released. CMainApp looks its texts up through the same subsystems object.
 */
#include "app/ProgramSubsystems.h"

#include <gtest/gtest.h>

#include "app/MainApp.h"
#include "karaoke/context/KaraokeContext.h"
#include "pages/CDynamicClass.h"
#include "platform/debug/DebugLog.h"
#include "platform/text/Utf.h"
#include "support/TestSupport.h"
#include "ui/controls/CUIDialog.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

TEST(ProgramSubsystems, KaraokeStepsStartAndStopTheRealSubsystem) {
    TempDir runtime, history;
    // XDG_RUNTIME_DIR points at a private temp folder while run lives, and the karaoke temp folder
    // is put under that same folder.
    ScopedEnv run("XDG_RUNTIME_DIR", runtime.Path());
    ProgramSubsystems subsystems;
    // Loading the history rescans through the temp folder: keep it here
    // (the context of an earlier shut-down is closed for good).
    SetKaraokeContextClosed(false);
    GetKaraokeContext()->SetTempFolder(runtime.Folder() + L"KTV_Temp/");
    // Start-up answers 0 on success. The folder passed here is the history root that the context
    // then reports.
    ASSERT_EQ(subsystems.KaraokeSystemStartup(history.Folder()), 0);
    ASSERT_NE(GetKaraokeContext(), nullptr);
    EXPECT_EQ(GetKaraokeContext()->GetHistoryRoot(), history.Folder());
    EXPECT_EQ(subsystems.KaraokeSystemShutdown(), 0);
}

TEST(ProgramSubsystems, MissingSubsystemsSayNoAndSaySo) {
    platform::CapturedDebugOutput log;
    ProgramSubsystems subsystems;
    // CreateVersionManager answers false, and the captured debug output must name what was
    // missing.
    EXPECT_FALSE(subsystems.CreateVersionManager());
    EXPECT_TRUE(log.Contains("version manager"));
}

// The program's own language files, as laid out beside the program.
const std::wstring kProgramFolder = platform::FromUtf8(VOKARI_BIN_DIR) + L"/";

TEST(ProgramSubsystems, DictionaryStepLoadsTheProgramsLanguageFiles) {
    struct Case {
        const wchar_t* culture;
        bool loads;
        const wchar_t* installDriver;
    };
    // Each case gives a culture, whether its load succeeds, and the text expected for one key. An
    // unknown culture, an empty name and a name with a path in it all fail, and their lookups stay
    // empty.
    const Case cases[] = {
        {L"en-US", true,
         L"The sound card driver is not installed. Please install the driver first."},
        {L"zh-CN", true, L"未安装声卡驱动程序，请先安装驱动程序。"},
        {L"zh-TW", true, L"未安裝音效卡驅動程式，請先安裝驅動程式。"},
        // The application object asks for the fallback itself.
        {L"da-DK", false, L""},
        {L"", false, L""},
        {L"../en-US", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.culture));
        // Each case gets a fresh subsystems object, so no dictionary carries over from the case
        // before, and a lookup before loading is empty.
        ProgramSubsystems subsystems(kProgramFolder);
        EXPECT_EQ(subsystems.LookUpText(L"ml_Error_Install_Driver"), L"");
        EXPECT_EQ(subsystems.LoadDictionary(c.culture), c.loads);
        EXPECT_EQ(subsystems.LookUpText(L"ml_Error_Install_Driver"), c.installDriver);
        // Dictionary() is non-null exactly when the load succeeded.
        EXPECT_EQ(subsystems.Dictionary() != nullptr, c.loads);
    }
}

TEST(ProgramSubsystems, MarkupControllerNeedsTheDictionaryAndServesEveryMarkupDialog) {
    ProgramSubsystems subsystems(kProgramFolder);
    // Without a dictionary the controller is refused and no dialog environment is set.
    EXPECT_FALSE(subsystems.CreateMarkupController());
    EXPECT_EQ(CUIDialog::Environment(), nullptr);
    ASSERT_TRUE(subsystems.LoadDictionary(L"en-US"));
    ASSERT_TRUE(subsystems.CreateMarkupController());
    EXPECT_NE(CUIDialog::Environment(), nullptr);
    // The environment and the registered dynamic class names are checked only after both calls,
    // release and then toolkit shut-down.
    subsystems.ReleaseMarkupController();
    subsystems.ShutdownSkinToolkit();
    EXPECT_EQ(CUIDialog::Environment(), nullptr);
    EXPECT_TRUE(CDynamicClass::RegisteredNames().empty());
}

TEST(ProgramSubsystems, FailedLoadKeepsTheLoadedDictionaryAndFreeEmptiesIt) {
    ProgramSubsystems subsystems(kProgramFolder);
    ASSERT_TRUE(subsystems.LoadDictionary(L"zh-CN"));
    // A failed load of another culture leaves the zh-CN dictionary in place, so lookups still
    // return its text.
    EXPECT_FALSE(subsystems.LoadDictionary(L"xx-XX"));
    EXPECT_EQ(subsystems.LookUpText(L"ml_Error_Install_Driver"),
              L"未安装声卡驱动程序，请先安装驱动程序。");
    EXPECT_EQ(subsystems.LookUpText(L"ml_No_Such_Key"), L"");
    // Freeing the dictionary nulls it, and every lookup returns empty again.
    subsystems.FreeDictionary();
    EXPECT_EQ(subsystems.Dictionary(), nullptr);
    EXPECT_EQ(subsystems.LookUpText(L"ml_Error_Install_Driver"), L"");
}

TEST(ProgramSubsystems, FolderWithoutLanguageFilesLoadsNothing) {
    TempDir program;
    ProgramSubsystems subsystems(program.Folder());
    EXPECT_FALSE(subsystems.LoadDictionary(L"en-US"));
    EXPECT_EQ(subsystems.LookUpText(L"ml_Message_Caption"), L"");
}

TEST(ProgramSubsystems, MainAppLooksTextsUpInTheLoadedDictionary) {
    ProgramSubsystems subsystems(kProgramFolder);
    // The app is built before the load, yet its lookup returns the English text after it.
    CMainApp app(subsystems);
    EXPECT_EQ(app.LookUpText(L"ml_Message_Caption"), L"");
    ASSERT_TRUE(subsystems.LoadDictionary(L"en-US"));
    EXPECT_EQ(app.LookUpText(L"ml_Message_Caption"),
              L"Vokari cannot start. Please reinstall the program or contact support.");
}

}  // namespace

// vokari-cli update: the program's self-update without windows, as its
// start-up and its main window's timer run it: a pending package is
// installed, else the newest version is asked for, offered (accepted with
// --yes), downloaded with its progress, verified and handed to its setup
// program, which replaces this program's folder once this process ends.
#include <ostream>

#include "app/startup/AppSettings.h"
#include "app/startup/CLanguageDictionary.h"
#include "catalogue/DownloadManager.h"
#include "cli/ArgumentReader.h"
#include "cli/Cli.h"
#include "cli/Subcommand.h"
#include "platform/folders/Folders.h"
#include "platform/process/ChildProcess.h"
#include "platform/text/Utf.h"
#include "update/AppUpdateSettings.h"
#include "update/AppVersion.h"
#include "update/ProgramVersion.h"
#include "update/SetupLauncher.h"
#include "update/VersionNumber.h"
#include "update/WindowlessUpdateUi.h"

namespace {

constexpr int kTypeYesNo = 52;

struct UpdateRun {
    bool checkOnly = false;
    bool consent = false;
};

// Runs the check or the update with the version manager; the exit code.
int RunWith(update::CAppVersion& version, update::CWindowlessUpdateUi& ui, const UpdateRun& run,
            std::ostream& out) {
    if (run.checkOnly) {
        const std::wstring newest = version.FetchVersion(false);
        out << "program " << platform::ToUtf8(update::ReadProgramVersion(platform::ProgramFolder()))
            << "\nserver " << platform::ToUtf8(newest) << "\nnewer "
            << (version.IsNewer(true, false) ? "yes" : "no") << "\n";
        return version.VersionReceived() ? cli::kExitOk : cli::kExitFailure;
    }
    if (version.CheckAtStart()) {
        out << "setup started\n";
        return cli::kExitOk;
    }
    if (!version.VersionReceived()) {
        version.FetchVersion(false);
    }
    if (!version.VersionReceived()) {
        out << "no version answer\n";
        return cli::kExitFailure;
    }
    if (!version.IsNewer(true, false)) {
        out << "up to date\n";
        return cli::kExitOk;
    }
    version.OfferUpdate();
    if (ui.TakeInstallRequest()) {
        if (version.Install()) {
            out << "setup started\n";
            return cli::kExitOk;
        }
        out << "the package holds no setup program\n";
        return cli::kExitFailure;
    }
    if (ui.LastFailure() != 0) {
        out << "download failed with result " << ui.LastFailure() << "\n";
        return cli::kExitFailure;
    }
    out << "not installed\n";
    return cli::kExitOk;
}

int RunUpdate(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const cli::ArgumentReader options(args, {}, {"--yes", "--check"});
    if (!options.Ok()) {
        err << "vokari-cli update: " << options.Error() << "\n";
        return cli::kExitUsage;
    }
    const UpdateRun run{options.Flag("--check"), options.Flag("--yes")};
    const std::wstring program = platform::ProgramFolder();
    const std::wstring common = platform::CommonDataFolder();
    if (common.empty()) {
        err << "vokari-cli update: no data folder ($XDG_DATA_HOME or $HOME)\n";
        return cli::kExitFailure;
    }
    CAppSettings settings(common + L"Vokari/", program, CLanguageDictionary::DefaultCulture());
    settings.Load();
    CLanguageDictionary dictionary(program);
    const bool haveTexts =
        dictionary.LoadCulture(settings.language.empty() ? L"en-US" : settings.language) ||
        dictionary.LoadCulture(L"en-US");
    const auto lookUp = [&](const std::wstring& key) {
        const std::wstring text = haveTexts ? dictionary.Lookup(key) : std::wstring();
        return text.empty() ? key : text;
    };
    // Message boxes become lines; a question is answered as --yes says.
    const auto messageBox = [&](int, const std::wstring& text1, const std::wstring& text2,
                                int type) {
        err << platform::ToUtf8(text1) << (text2.empty() ? "" : " ") << platform::ToUtf8(text2)
            << "\n";
        if (type == kTypeYesNo) {
            return run.consent ? update::kAnswerYes : update::kAnswerNo;
        }
        return update::kAnswerClose;
    };
    update::CWindowlessUpdateUi ui(out, lookUp, messageBox,
                                   run.consent ? update::kAnswerYes : update::kAnswerNo);
    update::CAppUpdateSettings updateSettings([&settings] { return &settings; });
    update::CSetupLauncher launcher(program, platform::CurrentProcessId());
    update::AppVersionOptions versionOptions;
    versionOptions.dataFolder = common + L"Vokari/";
    versionOptions.programVersion = update::ReadProgramVersion(program);
    IDownloadManager* manager = GetDownloadManager(common);
    int code = cli::kExitFailure;
    {
        update::CAppVersion version(*manager, updateSettings, ui, launcher, versionOptions);
        code = RunWith(version, ui, run, out);
    }
    manager->ReleaseInstance();
    if (!settings.Save()) {
        err << "vokari-cli update: cannot write " << platform::ToUtf8(settings.DataFilePath())
            << "\n";
    }
    return code;
}

const bool registered = cli::RegisterSubcommand(
    {"update", "check for a newer program version and install it",
     "usage: vokari-cli update [--check] [--yes]\n"
     "  Installs a package downloaded earlier, or asks the catalogue server\n"
     "  (catalogue.ini in the data folder) for the newest version, offers it,\n"
     "  and with --yes downloads it, verifies its hash and starts its setup\n"
     "  program, which replaces the program folder once vokari-cli has ended\n"
     "  and starts the program again.\n"
     "  --check  only show the program's and the server's versions\n"
     "Exit codes: 0 done (or nothing to do), 1 failed, 2 usage.\n",
     &RunUpdate});

}  // namespace

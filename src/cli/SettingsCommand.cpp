// vokari-cli settings: the settings record as the program loads it.
#include <ostream>

#include "app/startup/AppSettings.h"
#include "app/startup/CLanguageDictionary.h"
#include "cli/ArgumentReader.h"
#include "cli/Cli.h"
#include "cli/Subcommand.h"
#include "platform/folders/Folders.h"
#include "platform/text/Utf.h"

namespace {

// Converts a UTF-8 path to a wide folder string that ends in '/', e.g. "/opt/vokari" becomes
// "/opt/vokari/"; an empty path stays empty and a trailing '/' is not doubled.
std::wstring AsFolder(const std::string& path) {
    std::wstring folder = platform::FromUtf8(path);
    if (!folder.empty() && folder.back() != L'/') {
        folder += L'/';
    }
    return folder;
}

int RunSettings(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    // Both options take a value; if parsing fails, the reader's error is printed and the command
    // exits with the usage code before any settings are read.
    const cli::ArgumentReader options(args, {"--data-folder", "--program-folder"});
    if (!options.Ok()) {
        err << "vokari-cli settings: " << options.Error() << "\n";
        return cli::kExitUsage;
    }
    std::wstring program = options.Has("--program-folder")
                               ? AsFolder(options.Get("--program-folder"))
                               : platform::ProgramFolder();
    std::wstring data;
    if (options.Has("--data-folder")) {
        data = AsFolder(options.Get("--data-folder"));
    } else {
        const std::wstring common = platform::CommonDataFolder();
        // With no common data folder the program folder stands in; "Vokari/" is appended directly,
        // with no separator added here.
        data = (common.empty() ? program : common) + L"Vokari/";
    }
    // The record is built from both folders and the default culture, and loaded before any field
    // is printed.
    CAppSettings settings(data, program, CLanguageDictionary::DefaultCulture());
    settings.Load();
    const auto line = [&](const char* key, const std::wstring& value) {
        out << key << "=" << platform::ToUtf8(value) << "\n";
    };
    // The header names the data-folder file when it exists on disk, and the program-folder file
    // otherwise.
    out << "# "
        << platform::ToUtf8(platform::FileExists(settings.DataFilePath())
                                ? settings.DataFilePath()
                                : settings.ProgramFilePath())
        << "\n";
    line("AudioDevice", settings.audioDevice);
    line("MultiLanguage", settings.language);
    line("Skin", settings.skin);
    line("UITransparent", std::to_wstring(settings.uiTransparent));
    line("SystemTray", std::to_wstring(settings.systemTray));
    line("ServerIP", settings.serverIp);
    // A zero sync time prints as a literal 0 rather than going through FormatSyncTime.
    line("LastWebSyncTime", settings.lastWebSyncTime == 0
                                ? std::wstring(L"0")
                                : FormatSyncTime(settings.lastWebSyncTime));
    line("LastDownloadVersion", settings.lastDownloadVersion);
    line("ForceUpdate", std::to_wstring(settings.forceUpdate));
    line("CacheDownload", std::to_wstring(settings.cacheDownload));
    return cli::kExitOk;
}

// Registration runs during static initialization of this namespace-scope constant; its value is
// never read.
const bool registered = cli::RegisterSubcommand(
    {"settings", "show the settings as Vokari loads them",
     "usage: vokari-cli settings [--data-folder DIR] [--program-folder DIR]\n"
     "Shows the settings record read from DIR/setting.ini of the data folder\n"
     "(default: $XDG_DATA_HOME/Vokari), else of the program folder.",
     &RunSettings});

}  // namespace

// vokari-cli skin: builds the skin's markup documents headless, as the
// program would, to look at a window as a picture (render) or to list what
// the documents ask for that the skin cannot give (check).
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

#include "app/startup/CLanguageDictionary.h"
#include "cli/ArgumentReader.h"
#include "cli/Cli.h"
#include "cli/Subcommand.h"
#include "pages/CDynamicClass.h"
#include "pages/CRegisteredHandlers.h"
#include "pages/CStubHandler.h"
#include "pages/HandlerRegistration.h"
#include "platform/clock/Clock.h"
#include "platform/debug/DebugLog.h"
#include "platform/folders/Folders.h"
#include "platform/text/Utf.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UiLoop.h"
#include "ui/cml/CCmlController.h"
#include "ui/cml/CCmlDictionaryLanguage.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/CxSkinMenu.h"
#include "ui/markup/CXmlDocument.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: vokari-cli skin render NAME [--skin DIR] [--size WxH] "
    "[--culture en-US|zh-CN|zh-TW] [--handler-stubs] --out FILE.png\n"
    "       vokari-cli skin check [--skin DIR]\n";
constexpr int kPageWidth = 800, kPageHeight = 600;

std::wstring AsFolder(const std::string& path) {
    std::wstring folder = platform::FromUtf8(path);
    if (!folder.empty() && folder.back() != L'/') {
        folder += L'/';
    }
    return folder;
}

// The skin folder (program folder + "Skin/Vokari/" unless given) and the
// language folder two levels above it.
struct SkinPaths {
    std::wstring skin;
    std::wstring program;
};

SkinPaths PathsFor(const cli::ArgumentReader& options) {
    SkinPaths paths;
    paths.skin = options.Has("--skin") ? AsFolder(options.Get("--skin"))
                                       : platform::ProgramFolder() + L"Skin/Vokari/";
    const fs::path skin = fs::path(platform::ToUtf8(paths.skin)).parent_path();
    paths.program = AsFolder(skin.parent_path().parent_path().string());
    return paths;
}

std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
    int w = 0, h = 0;
    char x = 0;
    if (std::sscanf(text.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w <= 0 || h <= 0 ||
        w > 8192 || h > 8192) {
        return std::nullopt;
    }
    return std::make_pair(w, h);
}

// The name of the root element of the document at path (empty when unreadable).
std::wstring RootName(const std::wstring& path) {
    CXmlDocument document;
    return document.LoadFromFile(path) && document.Root() ? std::wstring(document.Root().Name())
                                                          : std::wstring();
}

// One headless build of a document: a window root goes into the dialog, a
// menu root into a pop-up menu of the dialog, opened, and any other root (a
// page) into a dialog of the page size.
class HeadlessBuild {
  public:
    HeadlessBuild() : loop_(backend_, clock_), dialog_(loop_) { dialog_.Open(); }

    bool Build(CCmlController& controller, const std::wstring& name,
               std::optional<std::pair<int, int>> size) {
        const std::wstring path = controller.DocumentPath(name);
        bool built = false;
        const std::wstring root = RootName(path);
        if (root == L"SkinMenu") {
            menu_ = std::make_unique<CxSkinMenu>(loop_, dialog_.Window());
            built = controller.LoadWindow(path, menu_.get(), nullptr);
            menu_->TrackPopup({0, 0});
            menu_->PaintWindow();
        } else if (root == L"Window") {
            built = controller.LoadWindow(path, &dialog_, nullptr);
            if (size) {
                dialog_.SetDialogSize(size->first, size->second);
                dialog_.Create();
            }
        } else {
            const int w = size ? size->first : kPageWidth, h = size ? size->second : kPageHeight;
            dialog_.SetDialogSize(w, h);
            dialog_.Create();
            built = controller.LoadContent(path, dialog_, {0, 0, w, h}) != nullptr;
        }
        dialog_.PaintWindow();
        while (loop_.RunPending()) {
        }
        return built;
    }
    const platform::Surface& Picture() {
        return menu_ ? menu_->BackBuffer() : dialog_.BackBuffer();
    }

  private:
    platform::HeadlessBackend backend_;
    platform::MonotonicClock clock_;
    platform::UiLoop loop_;
    CxSkinDialog dialog_;
    std::unique_ptr<CxSkinMenu> menu_;
};

// The language of one culture, ready for the controller.
struct Culture {
    explicit Culture(const std::wstring& program) : dictionary(program), language(dictionary) {}
    CLanguageDictionary dictionary;
    CCmlDictionaryLanguage language;
};

int RunRender(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> rest;
    bool stubs = false;
    std::string name;
    for (const std::string& a : args) {
        if (a == "--handler-stubs") {
            stubs = true;
        } else if (name.empty() && !a.empty() && a[0] != '-' &&
                   (rest.empty() || rest.size() % 2 == 0)) {
            name = a;
        } else {
            rest.push_back(a);
        }
    }
    const cli::ArgumentReader options(rest, {"--skin", "--size", "--culture", "--out"});
    const auto size = options.Has("--size") ? ParseSize(options.Get("--size")) : std::nullopt;
    if (!options.Ok() || name.empty() || !options.Has("--out") ||
        (options.Has("--size") && !size)) {
        err << (options.Ok() ? "" : options.Error() + "\n") << kUsage;
        return cli::kExitUsage;
    }
    const SkinPaths paths = PathsFor(options);
    const std::wstring cultureName = platform::FromUtf8(options.Get("--culture", "en-US"));
    CxSkinCtrl::SetUiCulture(cultureName);
    Culture culture(paths.program);
    culture.dictionary.LoadCulture(cultureName);
    CRegisteredHandlers handlers;
    CCmlController controller(paths.skin, &culture.language, &handlers);
    if (controller.IsInert()) {
        err << "vokari-cli skin render: no " << platform::ToUtf8(CCmlController::kDictionaryName)
            << " in " << platform::ToUtf8(paths.skin) << "\n";
        return cli::kExitFailure;
    }
    if (stubs) {
        CStubHandler::RegisterStubs(controller);
    } else {
        pages::RegisterHandlers();
    }
    HeadlessBuild build;
    if (!build.Build(controller, platform::FromUtf8(name), size)) {
        err << "vokari-cli skin render: " << name << " builds nothing\n";
        return cli::kExitFailure;
    }
    if (!build.Picture().SavePng(platform::FromUtf8(options.Get("--out")))) {
        err << "vokari-cli skin render: cannot write " << options.Get("--out") << "\n";
        return cli::kExitFailure;
    }
    out << options.Get("--out") << " " << build.Picture().Width() << "x" << build.Picture().Height()
        << "\n";
    return cli::kExitOk;
}

// The markup documents of the skin folder: its ".cml" files other than the
// dictionary list and the style dictionaries.
std::vector<std::wstring> DocumentNames(const std::wstring& skin) {
    std::vector<std::wstring> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(platform::ToUtf8(skin), error)) {
        const fs::path path = entry.path();
        if (path.extension() != ".cml" || path.filename() == "DesignDictResource.cml") {
            continue;
        }
        CXmlDocument document;
        if (document.LoadFromFile(platform::FromUtf8(path.string())) && document.Root()) {
            const std::wstring root(document.Root().Name());
            const CXmlNode first = document.Root().FirstChild();
            const bool dictionary =
                root.find(L'.') != std::wstring::npos || root == L"Control" ||
                (first && (first.Name() == L"Setter" || first.Name() == L"Style"));
            if (dictionary) {
                continue;
            }
        }
        names.push_back(platform::FromUtf8(path.stem().string()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::wstring> CultureNames(const std::wstring& program) {
    std::vector<std::wstring> cultures;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(platform::ToUtf8(program) + "lang", error)) {
        if (entry.is_directory()) {
            cultures.push_back(platform::FromUtf8(entry.path().filename().string()));
        }
    }
    std::sort(cultures.begin(), cultures.end());
    return cultures.empty() ? std::vector<std::wstring>{L"en-US"} : cultures;
}

int RunCheck(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const cli::ArgumentReader options(args, {"--skin"});
    if (!options.Ok()) {
        err << options.Error() << "\n" << kUsage;
        return cli::kExitUsage;
    }
    const SkinPaths paths = PathsFor(options);
    // The findings are listed here; the debug lines would say them twice.
    platform::DebugSink* previous = platform::SetDebugSink(nullptr);
    std::set<std::wstring> problems, notes;
    for (const std::wstring& cultureName : CultureNames(paths.program)) {
        Culture culture(paths.program);
        culture.dictionary.LoadCulture(cultureName);
        CRegisteredHandlers handlers;
        CCmlController controller(paths.skin, &culture.language, &handlers);
        for (const std::wstring& name : CDynamicClass::RegisteredNames()) {
            CDynamicClass::Unregister(name);
        }
        CStubHandler::RegisterStubs(controller);
        for (const std::wstring& name : DocumentNames(paths.skin)) {
            HeadlessBuild().Build(controller, name, std::nullopt);
        }
        for (const CCmlDiagnostics::Finding& f : controller.Diagnostics().Findings()) {
            std::wstring line = CCmlDiagnostics::Describe(f);
            const std::size_t at = line.find(paths.skin);
            if (at != std::wstring::npos) {
                line.erase(at, paths.skin.size());
            }
            if (f.kind == CCmlDiagnostics::Kind::MissingKey) {
                line += L" [" + cultureName + L"]";
            }
            const bool note = f.kind == CCmlDiagnostics::Kind::NoControl ||
                              f.kind == CCmlDiagnostics::Kind::NoEffect;
            (note ? notes : problems).insert(line);
        }
    }
    platform::SetDebugSink(previous);
    for (const std::wstring& line : problems) {
        out << platform::ToUtf8(line) << "\n";
    }
    for (const std::wstring& line : notes) {
        out << "note: " << platform::ToUtf8(line) << "\n";
    }
    out << problems.size() << " problem(s)\n";
    return problems.empty() ? cli::kExitOk : cli::kExitFailure;
}

int RunSkin(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return cli::kExitUsage;
    }
    if (args[0] == "render") {
        return RunRender(args.subspan(1), out, err);
    }
    if (args[0] == "check") {
        return RunCheck(args.subspan(1), out, err);
    }
    err << kUsage;
    return cli::kExitUsage;
}

const bool registered = cli::RegisterSubcommand(
    {"skin", "build markup documents headless: render a window to PNG, check a skin", kUsage,
     &RunSkin});

}  // namespace

// libFuzzer target for the markup object model: every input is built as a
// document into a headless skinned dialog, with a small fixed skin (two
// style dictionaries, a few pictures, a language, a page handler whose
// embedded page embeds itself), and the window is painted.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock/Clock.h"
#include "platform/debug/DebugLog.h"
#include "platform/draw/Surface.h"
#include "platform/text/Utf.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UiLoop.h"
#include "ui/cml/CCmlController.h"
#include "ui/cml/ICmlHandlerFactory.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/CxSkinMenu.h"
#include "ui/controls/IxSkinLanguage.h"

namespace {

namespace fs = std::filesystem;

// The root dictionary merges the other four. The Button, Slider and TextBlock dictionaries each
// add a style keyed "S", and the TextBlock style sets a text that Language resolves.
const std::map<std::string, std::string> kSkin = {
    {"DesignDictResource.cml",
     "<ResourceDictionary.MergedDictionaries><D Source=\"Control.cml\"/>"
     "<D Source=\"Button.cml\"/><D Source=\"TextBlock.cml\"/><D Source=\"Slider.cml\"/>"
     "</ResourceDictionary.MergedDictionaries>"},
    {"Control.cml",
     "<Control><Setter Property=\"FontSize\" Value=\"13\"/>"
     "<Setter Property=\"Foreground\" Value=\"Silver\"/></Control>"},
    {"Button.cml",
     "<Button><Setter Property=\"Image.Normal\" Value=\"a.png\"/>"
     "<Style Key=\"S\"><Setter Property=\"Width\" Value=\"40\"/>"
     "<Setter Property=\"Image.MouseOver\" Value=\"b.png\"/></Style></Button>"},
    {"Slider.cml",
     "<Slider><Setter Property=\"Maximum\" Value=\"40\"/>"
     "<Style Key=\"S\"><Setter Property=\"Pos\" Value=\"30\"/></Style></Slider>"},
    {"TextBlock.cml",
     "<TextBlock><Style Key=\"S\"><Setter Property=\"Text\" Value=\"ml_A\"/></Style></TextBlock>"},
    // A page that places itself: the embedding depth bound ends it.
    {"Page.cml", "<Shape Width=\"9\" Height=\"9\"><Embed Name=\"Page\" Width=\"5\"/></Shape>"},
};

class Language : public IxSkinLanguage {
  public:
    // ml_A resolves to non-ASCII text. ml_B is found but empty, so a found-but-empty text is
    // exercised too. Every other key is not found.
    bool Lookup(const std::wstring& key, std::wstring& text) override {
        if (key == L"ml_A" || key == L"ml_B") {
            text = key == L"ml_A" ? L"Alpha 甲" : L"";
            return true;
        }
        return false;
    }
};

class Handler : public IEventListener {
  public:
    explicit Handler(CCmlController& controller) : controller_(controller) {}
    void OnLoaded(CxSkinDialog&) override {}
    void OnWindowDestroyed(CxSkinDialog&) override {}
    void Attach(IxSkinObject* root) override { root_ = root; }
    void NotifyLoaded() override {}
    // Builds only "Page" and only after Attach has given a root. Page.cml embeds itself, so this
    // call recurses through the controller.
    bool EmbedPage(const std::wstring& name, const platform::Rect& rect, bool) override {
        return root_ && name == L"Page" &&
               controller_.LoadContent(controller_.DocumentPath(name), *root_, rect);
    }

  private:
    CCmlController& controller_;
    IxSkinObject* root_ = nullptr;
};

class Handlers : public ICmlHandlerFactory {
  public:
    CCmlController* controller = nullptr;
    // Only Main and Page get a handler; every other name gets none.
    std::unique_ptr<IEventListener> CreateHandler(const std::wstring& name) override {
        return name == L"Main" || name == L"Page" ? std::make_unique<Handler>(*controller)
                                                  : nullptr;
    }
};

struct Setup {
    Setup() {
        // Debug output is silenced for the whole run.
        platform::SetDebugSink(nullptr);
        // The folder name includes the process id, so parallel fuzzing processes do not share a
        // skin.
        folder = fs::temp_directory_path() / ("vokari-cml-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        for (const auto& [name, text] : kSkin) {
            std::ofstream(folder / name, std::ios::binary) << text;
        }
        // a.png is opaque and b.png has 0x80 alpha, so both opaque and partly transparent pictures
        // get drawn.
        for (const auto& [name, argb] : {std::pair{"a.png", 0xFF336699u}, {"b.png", 0x80FF0000u}}) {
            platform::Surface picture(6, 4);
            picture.Fill(argb);
            picture.SavePng(platform::FromUtf8((folder / name).string()));
        }
        controller = std::make_unique<CCmlController>(platform::FromUtf8(folder.string()) + L"/",
                                                      &language, &handlers);
        // Set after construction because the controller is built with this factory.
        handlers.controller = controller.get();
    }
    ~Setup() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    Language language;
    Handlers handlers;
    std::unique_ptr<CCmlController> controller;
};

Setup& TheSetup() {
    // Built once, on the first input, and reused for every later input. Its destructor removes the
    // folder at exit.
    static Setup setup;
    return setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup& setup = TheSetup();
    // Findings are cleared for each input, so they do not pile up across runs.
    setup.controller->Diagnostics().Clear();
    // A fresh backend, clock and loop for each input, so no queued work carries over.
    platform::HeadlessBackend backend;
    platform::FakeClock clock(1000);
    platform::UiLoop loop(backend, clock);
    {
        CxSkinDialog dialog(loop);
        dialog.Open();
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        // The first byte picks a window build, a page placed in a rectangle
        // or a pop-up menu build.
        const platform::Rect rect{3, 4, 120, 90};
        // Bits 0 and 1 are independent. A first byte of 3 places a page into the pop-up menu, and
        // empty input gives a plain window build.
        const bool page = size > 0 && (data[0] & 1);
        const bool menu = size > 0 && (data[0] & 2);
        CxSkinMenu popup(loop, dialog.Window());
        IxSkinObject* target = menu ? static_cast<IxSkinObject*>(&popup) : &dialog;
        // The whole input, including the first byte, is parsed as markup. Its result is not
        // checked: sizing, creating and painting follow either way.
        setup.controller->LoadWindowFromText(text, L"fuzz.cml", target, page ? &rect : nullptr);
        dialog.SetDialogSize(64, 48);
        dialog.Create();
        dialog.PaintWindow();
        if (menu) {
            // The menu is shown, painted and closed within this input.
            popup.TrackPopup({10, 10});
            popup.PaintWindow();
            popup.Close();
        }
        // Queued work runs while the dialog and menu still exist.
        while (loop.RunPending()) {
        }
    }
    return 0;
}

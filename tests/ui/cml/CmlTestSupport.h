#pragma once
// A skin folder written by the test, a headless skinned dialog to build
// documents into, a language from a map, a handler that records what the
// markup layer tells it, and a dump of the control tree a build made.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pages/CDynamicObject.h"
#include "platform/clock/Clock.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UiLoop.h"
#include "ui/cml/ICmlHandlerFactory.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/IxSkinLanguage.h"

namespace cml_test {

// A temporary skin folder; removed with the object.
class SkinFolder {
  public:
    SkinFolder();
    ~SkinFolder();
    void Write(const std::string& name, const std::string& text) const;
    // A PNG of one colour.
    void Picture(const std::string& name, int width, int height, std::uint32_t argb) const;
    // The wide folder path, ending with '/'.
    std::wstring Path() const;
    const std::filesystem::path& Dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
};

class MapLanguage : public IxSkinLanguage {
  public:
    bool Lookup(const std::wstring& key, std::wstring& text) override;
    std::map<std::wstring, std::wstring> texts;
};

// Records the markup layer's calls, as "attach", "loaded", "embed NAME
// l,t,r,b visible|hidden".
class RecordingHandler : public CDynamicObject {
  public:
    explicit RecordingHandler(std::vector<std::wstring>& log) : log_(log) {}
    void Attach(IxSkinObject* root) override;
    bool EmbedPage(const std::wstring& name, const platform::Rect& rect, bool visible) override;

  protected:
    void OnContentLoaded() override { log_.push_back(L"loaded"); }

  private:
    std::vector<std::wstring>& log_;
};

class RecordingHandlers : public ICmlHandlerFactory {
  public:
    std::unique_ptr<IEventListener> CreateHandler(const std::wstring& name) override;
    // Names that have handlers; empty: every name.
    std::vector<std::wstring> names;
    std::vector<std::wstring> log;
};

// A dialog on the headless backend.
class Window {
  public:
    Window();
    ~Window();
    CxSkinDialog& Dialog() { return *dialog_; }
    void Pump();

    platform::HeadlessBackend backend;
    platform::FakeClock clock{1000};
    platform::UiLoop loop{backend, clock};

  private:
    std::unique_ptr<CxSkinDialog> dialog_;
};

// One line per element under root, depth-first, indented two spaces per
// level: "Type name [left,top widthxheight]" and the key properties.
std::vector<std::string> DumpTree(const CLayerWnd& root);

}  // namespace cml_test

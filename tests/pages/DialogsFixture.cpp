/*
 * Sets up the shell's dialogs for tests on a headless loop. The constructor writes the waiting
 * dialog's pictures into a temporary skin folder and installs DialogEnvironment and the handler
 * environment as the static environments. It then opens a main window, which CShellDialogs uses as
 * parent. DialogEnvironment either loads the message box through the markup controller or builds
 * its controls in code. It also tracks the open dialogs, so that a WhenOpen action runs once, on
 * the next dialog, from inside that dialog's modal loop.
 */
#include "DialogsFixture.h"

#include <algorithm>
#include <fstream>

#include "pages/CBaseHandler.h"
#include "pages/CDynamicClass.h"
#include "pages/HandlerRegistration.h"
#include "platform/draw/Surface.h"
#include "platform/text/Utf.h"
#include "ui/cml/CCmlController.h"
#include "ui/cml/CCmlHandlerHolder.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinImageCache.h"
#include "ui/controls/CxSkinPanel.h"
#include "ui/controls/CxSkinStatic2.h"

namespace pages_test {

namespace fs = std::filesystem;

namespace {

template <class Control>
Control* Add(CLayerWnd& parent, const std::wstring& name, platform::Rect rect,
             const std::wstring& text = {}) {
    // Creates a control under parent with a fresh control id from the markup controller; the name
    // and text are set before Create.
    auto* control = new Control();
    control->SetName(name);
    control->SetText(text);
    control->CxSkinCtrl::Create(rect, &parent, CCmlController::NextControlId());
    return control;
}

// The layout of a message box: four style panels, the first two and the
// fourth with two texts, the third with one, the fourth with an address
// button; the close, yes, no and window-close buttons.
void BuildMessageBox(CUIDialog& dialog) {
    dialog.SetDialogSize(300, 160);
    for (int style = 1; style <= 4; ++style) {
        // All four style panels share the rectangle {0, 0, 300, 100}, above the buttons at y 120.
        auto* panel = Add<CxSkinPanel>(dialog, L"Style" + std::to_wstring(style), {0, 0, 300, 100});
        Add<CxSkinStatic2>(*panel, L"ml_Message_Text_1", {10, 10, 290, 40}, L"text 1");
        if (style != 3) {
            Add<CxSkinStatic2>(*panel, L"ml_Message_Text_2", {10, 50, 290, 80}, L"text 2");
        }
        if (style == 4) {
            Add<CxSkinButton2>(*panel, L"BtnUrl", {10, 80, 110, 96}, L"Driver")
                ->SetTag(L"https://example.invalid/driver");
        }
    }
    Add<CxSkinButton2>(dialog, L"BtnClose", {110, 120, 190, 150}, L"Close");
    Add<CxSkinButton2>(dialog, L"BtnYes", {50, 120, 130, 150}, L"Yes");
    Add<CxSkinButton2>(dialog, L"BtnNo", {170, 120, 250, 150}, L"No");
    Add<CxSkinButton2>(dialog, L"BtnWinClose", {276, 4, 296, 24}, L"x");
}

}  // namespace

bool DialogEnvironment::LoadWindow(CUIDialog& dialog, const std::wstring& name) {
    // Only the message box document can be built, and not at all when buildable is false.
    if (!buildable || name != CShellDialogs::kMessageBoxDocument) {
        return false;
    }
    if (controller) {
        // With a controller, the document is read from its markup file instead.
        return controller->LoadWindow(controller->DocumentPath(name), &dialog, nullptr);
    }
    // What the markup layer does with a document whose window names a
    // registered handler.
    IEventListener* handler = CCmlHandlerHolder::Attach(dialog, CDynamicClass::Create(name));
    if (!handler) {
        return false;
    }
    // The handler is attached before the controls exist and hears NotifyLoaded only after Create,
    // so it sees the built document exactly once.
    dialog.SetPageHandler(handler);
    handler->Attach(&dialog);
    BuildMessageBox(dialog);
    dialog.Create();
    handler->NotifyLoaded();
    return true;
}

void DialogEnvironment::RegisterDialog(CUIDialog& dialog) {
    open.push_back(&dialog);
    if (!onOpen) {
        return;
    }
    // onOpen is moved out and cleared so that it runs for one dialog only; a WhenOpen set later
    // waits for the next dialog.
    auto action = std::move(onOpen);
    onOpen = nullptr;
    loop_.PostTask([this, action = std::move(action), dialog = &dialog] {
        // The dialog may close before the task runs, so the action runs only if the dialog is
        // still in open.
        if (std::find(open.begin(), open.end(), dialog) != open.end()) {
            action(*dialog);
        }
    });
}

void DialogEnvironment::UnregisterDialog(CUIDialog& dialog) {
    open.erase(std::remove(open.begin(), open.end(), &dialog), open.end());
}

DialogsFixture::DialogsFixture()
    : skin_(folder_.Folder() + L"Skin/"), dictionary_(folder_.Folder()) {
    // Pictures are cached by their path under the skin folder, whichever
    // folder holds it: each test starts with its own.
    CxSkinImageCache::Instance().Clear();
    Picture("DialogWaiting/bg.png", kBackgroundWidth, kBackgroundHeight);
    Picture("DialogWaiting/bg2.png", kAlternateWidth, kAlternateHeight);
    // A one-frame picture stands in for the animation.
    Picture("Main/Waiting.gif", kAnimationSize, kAnimationSize);
    Picture("DialogWaiting/pb_no.png", kBarWidth, kBarHeight);
    Picture("DialogWaiting/pb_color_no.png", kBarWidth, kBarHeight);

    // Handlers are registered before any dialog can look them up by name.
    pages::RegisterHandlers();
    environment_ = std::make_unique<DialogEnvironment>(loop_);
    // Both environments are static, which is why the destructor sets them back to null.
    CUIDialog::SetEnvironment(environment_.get());
    CBaseHandler::SetEnvironment(&handlerEnvironment_);

    main_ = std::make_unique<CxSkinDialog>(loop_);
    main_->SetDialogSize(kMainRect.Width(), kMainRect.Height());
    main_->Create();
    main_->Open();
    main_->ShowDialog(true);
    loop_.SetRect(main_->Window(), kMainRect);
    dialogs_ = std::make_unique<CShellDialogs>(
        loop_, dictionary_, [this]() -> CLayerDialog* { return main_.get(); }, skin_);
    // handlerEnvironment_ holds a reference to this pointer, so it sees dialogs_ once the pointer
    // is set here.
    dialogsPointer_ = dialogs_.get();
}

DialogsFixture::~DialogsFixture() {
    // The dialogs go before the main window that parents them, and the environment drops the
    // controller before the controller is destroyed.
    dialogs_.reset();
    main_.reset();
    environment_->controller = nullptr;
    controller_.reset();
    CxSkinImageCache::Instance().Clear();
    CBaseHandler::SetEnvironment(nullptr);
    CUIDialog::SetEnvironment(nullptr);
}

void DialogsFixture::Picture(const std::string& name, int width, int height) {
    const fs::path path = folder_.Path() / "Skin" / name;
    fs::create_directories(path.parent_path());
    platform::Surface surface(width, height);
    surface.Fill(0xFF204060);
    // ASSERT_TRUE ends only this function, so a failed save does not stop the constructor.
    ASSERT_TRUE(surface.SavePng(platform::FromUtf8(path.string())));
}

void DialogsFixture::UseMarkup() {
    const fs::path fixture = fs::path(VOKARI_SOURCE_DIR) / "tests/pages/fixture";
    for (const char* name : {"DesignDictResource.cml", "DialogMessageBox.cml"}) {
        // copy_file fails when the target already exists, so UseMarkup can be called only once per
        // test.
        fs::copy_file(fixture / name, folder_.Path() / "Skin" / name);
    }
    controller_ = std::make_unique<CCmlController>(skin_, &language_, &handlers_);
    environment_->controller = controller_.get();
}

void DialogsFixture::WhenOpen(std::function<void(CUIDialog&)> action) {
    environment_->onOpen = std::move(action);
}

void DialogsFixture::Click(CUIDialog& dialog, const std::wstring& name) {
    CLayerWnd* element = CBaseHandler::FindElementIn(dialog, name);
    ASSERT_NE(element, nullptr) << platform::ToUtf8(name);
    const platform::Point at = element->OffsetInRoot();
    const platform::Rect window = loop_.GetRect(dialog.Window());
    // OffsetInRoot places the element within the dialog, and adding half its size puts the point
    // at its centre. Nothing is pumped here, so callers must run the loop.
    const platform::Point screen{window.left + at.x + element->GetRect().Width() / 2,
                                 window.top + at.y + element->GetRect().Height() / 2};
    backend_.Move(screen);
    backend_.Press(screen);
    backend_.Release(screen);
}

CUIDialog& DialogsFixture::Newest() {
    // The dialog registered last; open must not be empty.
    return *environment_->open.back();
}

void DialogsFixture::Pump() {
    // Runs until RunPending reports that nothing is left.
    while (loop_.RunPending()) {
    }
}

}  // namespace pages_test

#pragma once
// A skinned top-level window: the layered surface and element tree of
// CLayerDialog in a window of the user-interface layer, with the mouse
// routed through the tree (capture on press, hover and leave, the window
// dragged by any empty spot), keys to the focused element, auto-hide on
// deactivation, a tooltip window, and messages addressed to elements.
//
// Every message is one event: elements destroyed by a callback are
// unlinked at once and deleted when the event ends, and the routing reads
// its hovered, capture and focus slots again after every callback.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/UiLoop.h"
#include "ui/controls/CLayerDialog.h"
#include "ui/controls/CxSkinObject.h"
#include "ui/controls/CxSkinToolTip.h"
#include "ui/controls/IxSkinDialog.h"

class CxSkinDialog : public CLayerDialog,
                     public CxSkinObject,
                     public IxSkinDialog,
                     public platform::WindowHandler {
  public:
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    // Messages addressed to an element (first parameter) lie in this range.
    static constexpr std::uint32_t kFirstElementMessage = 2025;
    static constexpr std::uint32_t kLastElementMessage = 3023;
    static constexpr int kLeaveCoordinate = 10000;

    explicit CxSkinDialog(platform::UiLoop& loop, platform::WindowId owner = 0,
                          platform::WindowKind kind = platform::WindowKind::TopLevel);
    ~CxSkinDialog() override;

    // Creates the (hidden) window and its tooltip, then OnInitDialog.
    bool Open();
    // Opens, shows and runs a nested loop until EndDialog; the result.
    int DoModal();
    bool IsOpen() const { return window_ != 0; }

    // ---- IxSkinObject ----
    using CLayerWnd::Create;
    // Applies the window size and corner shape.
    int Create() override;
    std::wstring GetTypeName() override { return L"Dialog"; }
    CLayerWnd* Element() override { return this; }

    // ---- IxSkinDialog ----
    using CLayerDialog::SetTransparency;
    void SetTransparency(int percent, bool redraw) override;
    int GetTransparency() override { return Transparency(); }
    void SetTitle(const std::wstring& title) override;
    void BlockInput(bool blocked) override { inputBlocked_ = blocked; }
    bool IsInputBlocked() override { return inputBlocked_; }
    void ShowDialog(bool show) override;
    void EndDialog(int result) override;
    void SetName(const std::wstring& name) override { SetWindowName(name); }
    std::wstring GetName() override { return GetWindowName(); }
    IxSkinDialogHandler* GetPageHandler() override { return handler_; }
    void SetAutoHidden(bool autoHidden) override { autoHidden_ = autoHidden; }
    void SetOwnerData(void* data) override { ownerData_ = data; }

    void SetPageHandler(IxSkinDialogHandler* handler) { handler_ = handler; }
    void* OwnerData() const { return ownerData_; }
    void SetDragEnabled(bool enabled) { dragEnabled_ = enabled; }
    void SetCornerRadius(int radius) { cornerRadius_ = radius; }
    // The size Create gives the window (0: the background picture's).
    void SetDialogSize(int width, int height);
    int Result() const { return result_; }

    // ---- element slots ----
    void SetFocusElement(CLayerWnd* element) override;
    CLayerWnd* GetFocusElement() const override { return focus_; }
    void SetCaptureElement(CLayerWnd* element) override { capture_ = element; }
    CLayerWnd* GetCaptureElement() const override { return capture_; }
    void ForgetElement(CLayerWnd* element) override;
    void ClearSlotsIn(CLayerWnd* subtree) override;

    // ---- the window ----
    platform::UiLoop* Loop() const override { return &loop_; }
    platform::WindowId Window() const override { return window_; }
    CxSkinToolTip* ToolTip() override { return tooltip_.get(); }
    void SetWindowCursor(platform::CursorKind cursor) override;
    platform::Point ScreenOrigin() const override;
    // The window's messages; the element messages of CLayerWnd stay
    // reachable under the same name.
    using CLayerWnd::OnMessage;
    std::intptr_t OnMessage(const platform::Message& message) override;

  protected:
    // After the window exists; a dialog builds or finishes its content here.
    virtual void OnInitDialog() {}
    // A message before the dialog's own handling; true when handled.
    virtual bool OnWindowMessage(const platform::Message& message, std::intptr_t& result);
    void RequestPaint() override;
    void PresentRegion(const std::vector<platform::Rect>& region) override;
    void PlaceWindow(int width, int height) override;
    void ArmTimer(std::uintptr_t id, unsigned intervalMs) override;
    void DisarmTimer(std::uintptr_t id) override;
    // A point of the window in element's coordinates.
    platform::Point ToElement(const CLayerWnd* element, platform::Point p) const;

  private:
    std::intptr_t Handle(const platform::Message& message);
    void OnLButtonDown(std::uint32_t flags, int x, int y);
    void OnLButtonUp(std::uint32_t flags, int x, int y);
    void OnMouseMove(std::uint32_t flags, int x, int y);
    void OnRButtonUp(std::uint32_t flags, int x, int y);
    void OnMouseLeave();
    void OnDeactivate();
    bool OutsideElement(const CLayerWnd* element, platform::Point p) const;

    platform::UiLoop& loop_;
    platform::WindowId owner_;
    platform::WindowKind kind_;
    platform::WindowId window_ = 0;

    IxSkinDialogHandler* handler_ = nullptr;
    CLayerWnd* focus_ = nullptr;
    bool autoHidden_ = false;
    CLayerWnd* capture_ = nullptr;
    std::unique_ptr<CxSkinToolTip> tooltip_;
    bool dragEnabled_ = true;
    int cornerRadius_ = 0;
    bool mouseDown_ = false;

    bool inputBlocked_ = false;
    void* ownerData_ = nullptr;
    int dialogWidth_ = 0, dialogHeight_ = 0;
    int result_ = kIdCancel;
    std::wstring title_;
};

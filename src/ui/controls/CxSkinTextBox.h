#pragma once
// A single-line text box on the platform's text layout: caret with blink,
// selection by mouse (drag, double-click word, shift-click) and keyboard,
// the system clipboard, password masking, digit and natural-number modes,
// a hint while empty, a maximum length in characters, read-only, and
// horizontal scrolling that keeps the caret in view.
//
// Input-method composition comes through the host's loop: the pre-edit
// text is shown underlined at the caret (not yet part of the text), the
// candidate window is placed at the caret, and the committed text arrives
// as characters. The host offers character and input-method messages to
// its focused text box first (OfferMessage); keys come as KeyDown.
#include <cstdint>
#include <string>

#include "platform/draw/TextLayout.h"
#include "platform/ui/UiLoop.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/IxSkinTextBox.h"
#include "ui/controls/TextEditBuffer.h"

class CxSkinTextBox : public CxSkinCtrl, public IxSkinTextBox {
  public:
    static constexpr unsigned kBlinkMs = 530;
    static constexpr wchar_t kMaskChar = L'\u25CF';
    static constexpr int kClearButtonWidth = 18;

    CxSkinTextBox();
    ~CxSkinTextBox() override;

    // Hands a character or input-method message to focus when it is a text
    // box; true when the box took it (the host then stops).
    static bool OfferMessage(CLayerWnd* focus, const platform::Message& message);

    // ---- IxSkinTextBox ----
    void SetMaxLength(int characters) override;
    void SetReadOnly(bool readOnly) override;
    void SetPassword(bool password) override;
    void SetDigitsOnly(bool digits) override;
    void SetNaturalNumber(bool natural) override;
    void SetHintText(const std::wstring& hint) override { hint_ = hint; }
    const std::wstring& HintText() const { return hint_; }
    void SetHintColor(std::uint32_t argb) override { hintColour_ = argb; }
    void SetCaretColor(std::uint32_t argb) override { caretColour_ = argb; }
    void SetSelectedBkColor(std::uint32_t argb) override { selectionColour_ = argb; }
    void SetBorderColor(std::uint32_t argb) override { borderColour_ = argb; }
    void SetMargins(int left, int top, int right, int bottom) override;
    void SetClearButton(bool show) override { clearButton_ = show; }
    void SetListener(IxSkinTextBoxListener* listener) override { listener_ = listener; }
    void SetSel(int anchor, int caret) override;
    int GetSelStart() override { return buffer_.SelectionStart(); }
    int GetSelEnd() override { return buffer_.SelectionEnd(); }
    int GetCaret() override { return buffer_.Caret(); }
    bool CanCut() override;
    bool CanCopy() override;
    bool CanPaste() override;
    bool CanDelete() override;
    bool CanSelectAll() override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void Delete() override;
    void SelectAll() override;
    bool DoCommand(const std::wstring& key) override;
    platform::Point GetCaretScreenPosition() override;
    platform::Point GetContextPoint() override { return contextPoint_; }

    // ---- control ----
    void SetText(const std::wstring& text) override;
    std::wstring GetText() override { return buffer_.Text(); }
    CxSkinCtrl* Clone() override;
    // Takes the keyboard focus of the host (starting the caret and text input).
    void Focus();
    bool IsFocused() const { return focused_; }
    bool IsComposing() const { return composing_; }
    const std::wstring& Preedit() const { return preedit_; }
    bool CaretShown() const { return focused_ && caretOn_; }
    // Pixels the text is scrolled left to keep the caret in view.
    float ScrollOffset() const { return scrollX_; }
    // The caret's x in the box's coordinates.
    float CaretX();
    // What is drawn: the text or its mask, with the pre-edit at the caret.
    std::wstring DisplayText() const;
    const TextEditBuffer& Buffer() const { return buffer_; }

    // ---- element ----
    void LButtonDown(std::uint32_t flags, int x, int y) override;
    void MouseMove(std::uint32_t flags, int x, int y) override;
    void LButtonUp(std::uint32_t flags, int x, int y) override;
    void LButtonDblClk(std::uint32_t flags, int x, int y) override;
    void RButtonUp(std::uint32_t flags, int x, int y) override;
    void MouseLeave() override;
    void KeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) override;
    void OnKillFocus() override;
    void OnTimer(std::uintptr_t id) override;
    bool HandleWindowMessage(const platform::Message& message);

  protected:
    void DrawControl(platform::Graphics& g) override;

  private:
    platform::UiLoop* Loop();
    std::uint32_t ModifierKeys();
    platform::RectF InnerRect() const;
    platform::Rect ClearButtonRect() const;
    void PrepareLayout();
    float LineHeight();
    float TextTop();
    int DisplayIndex(int index) const;
    int CaretDisplayIndex() const;
    // The text index nearest to a point of the box.
    int IndexAt(int x, int y);
    void ScrollToCaret();
    // After an edit or a caret move: the caret in view and lit, a redraw,
    // and the listener told when the text changed.
    void Changed(bool textChanged);
    void StartBlink();
    void StopBlink();
    void PlaceCandidateWindow();
    void Enter();

    TextEditBuffer buffer_;
    bool password_ = false;
    std::wstring hint_;
    std::uint32_t hintColour_ = 0xFF8A9099;
    std::uint32_t caretColour_ = 0xFFFFFFFF;
    std::uint32_t selectionColour_ = 0xFF3370CC;
    std::uint32_t borderColour_ = 0xFF5A6470;
    std::uint32_t focusBorderColour_ = 0xFF3C8CE7;
    int margins_[4] = {6, 2, 6, 2};
    bool clearButton_ = false;
    IxSkinTextBoxListener* listener_ = nullptr;

    platform::TextLayout edit_;
    platform::TextLayout hintLayout_;
    float scrollX_ = 0;
    bool focused_ = false;
    bool caretOn_ = true;
    std::uintptr_t blink_ = 0;
    bool selecting_ = false;
    bool composing_ = false;
    std::wstring preedit_;
    int preeditCursor_ = 0;
    platform::Point contextPoint_;
};

#pragma once
// The base of every skinned control: a windowless element with placement,
// a transform about an origin, a rounded clip, transparency, text with its
// font, colours and format, a tooltip, a cursor and the language refresh.
// Drawing is set up here (quality, transform, clip) and done by DrawControl.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/draw/Graphics.h"
#include "platform/draw/TextLayout.h"
#include "ui/controls/CLayerWnd.h"
#include "ui/controls/CxSkinObject.h"
#include "ui/controls/IxSkinCtrl.h"

class IxSkinLanguage;

class CxSkinCtrl : public CLayerWnd, public CxSkinObject, public virtual IxSkinCtrl {
  public:
    static constexpr double kScaleEpsilon = 0.001;
    static constexpr int kNoClip = 361;
    static constexpr int kClipRemoved = 180;
    static constexpr std::uint32_t kDefaultForeground = 0xFFD3D3D3;
    static constexpr std::uint32_t kDefaultDisabled = 0xFF808080;
    static constexpr int kUnitPixel = 2;
    static constexpr int kUnitPoint = 3;
    // Cursor identifiers of the system set.
    static constexpr int kCursorArrow = 32512;

    CxSkinCtrl();
    ~CxSkinCtrl() override;

    // ---- process-wide ----
    // The user-interface culture; a "zh" culture makes the default family
    // the Chinese one. Read once, by the first control made.
    static void SetUiCulture(const std::wstring& culture);
    static const std::wstring& DefaultFontFamily();
    static void SetLanguage(IxSkinLanguage* language);

    // ---- IxSkinObject ----
    int Create() override;
    std::wstring GetTypeName() override { return L"control"; }
    platform::Point GetOrigin() override { return {left_, top_}; }
    CLayerWnd* Element() override { return this; }

    // ---- IxSkinCtrl ----
    int Create(const platform::Rect& rect, CLayerWnd* parent, int id) override;
    void CaptureBackground(const platform::Graphics* source) override;
    void Redraw() override { Invalidate(false); }
    void Refresh() override;
    void SetRotation(double degrees) override;
    void SetScale(double x, double y) override;
    void SetName(const std::wstring& name) override { SetWindowName(name); }
    std::wstring GetName() override { return GetWindowName(); }
    void SetLeft(int left) override { left_ = left; }
    void SetTop(int top) override { top_ = top; }
    void SetWidth(int width) override { width_ = width; }
    void SetHeight(int height) override { height_ = height; }
    void SetText(const std::wstring& text) override { text_ = text; }
    void SetBackgroundColor(std::uint32_t argb) override;
    void SetForeground(std::uint32_t argb) override { foreground_ = argb; }
    void SetForegroundDisabled(std::uint32_t argb) override { foregroundDisabled_ = argb; }
    void SetFontSize(double size) override;
    void SetFontStyle(int bits) override { fontStyle_ = bits; }
    void SetFontFamily(const std::wstring& family) override { fontFamily_ = family; }
    void SetTag(const std::wstring& tag) override { tag_ = tag; }
    std::wstring GetTag() override { return tag_; }
    void SetTooltip(const std::wstring& text) override { tooltip_ = text; }
    void SetTransparency(int percent) override { transparency_ = percent; }
    void SetTextAlignment(int alignment) override { textAlignment_ = alignment; }
    void SetLineAlignment(int alignment) override { lineAlignment_ = alignment; }
    void SetScaleX(double x) override;
    void SetScaleY(double y) override;
    void SetCursor(int identifier, bool system) override;
    void SetFreeze(bool frozen) override { frozen_ = frozen; }
    void Enable(bool enabled, bool redraw) override;
    void SetClipAngle(int angle) override;

    // ---- control operations ----
    virtual void Invalidate(bool erase);
    virtual CxSkinCtrl* Clone() { return nullptr; }
    virtual void CopyTo(CxSkinCtrl* other);
    virtual void RefreshLanguage(bool redraw);
    virtual int SetProperty(const std::wstring& name, const std::wstring& value);
    virtual std::wstring GetText() { return text_; }
    virtual void SizeToText();
    virtual void SetRect(const platform::Rect& rect, bool redraw);
    virtual void Reserved9() {}
    virtual void ApplyCursor(bool own);
    // The gap between a content picture and the text.
    virtual int ContentTextGap() const { return 0; }

    // ---- element ----
    void Draw(platform::Graphics& g, const platform::Rect* clip) override;
    platform::Rect GetDrawRect() const override { return bounds_; }
    bool HitTest(int x, int y) const override;
    bool IsContainer() const override { return false; }
    void LButtonDown(std::uint32_t flags, int x, int y) override;
    void MouseLeave() override;
    void OnHostReady() override;

    // ---- state for subclasses, tests and tools ----
    bool IsTransformed() const;
    bool IsFrozen() const { return frozen_; }
    int Transparency() const { return transparency_; }
    // Opacity of everything the control draws: (100 - transparency) %.
    float Opacity() const;
    const std::wstring& Text() const { return text_; }
    const std::wstring& TooltipText() const { return tooltip_; }
    std::uint32_t Foreground() const { return foreground_; }
    std::uint32_t ForegroundDisabled() const { return foregroundDisabled_; }
    double FontSize() const { return fontSize_; }
    platform::Font MakeFont() const;
    platform::TextFormat MakeTextFormat() const;
    platform::CursorKind Cursor() const { return cursor_; }
    bool HasClipPath() const { return clipPath_ != nullptr; }
    // Key under which the language dictionary holds the text (the text
    // itself unless set).
    void SetLanguageKey(const std::wstring& key) { languageKey_ = key; }
    void SetTextFromLanguageKey(bool fromKey) { textFromKey_ = fromKey; }
    void SetTextLighting(bool on) { textLighting_ = on; }
    void SetTextMarkup(bool on) { textMarkup_ = on; }
    void SetAntiAlias(bool on) { antiAlias_ = on; }
    void SetSkew(double x, double y);
    void SetTransformOrigin(double x, double y);
    void SetStringTrimming(int trimming) { trimming_ = trimming; }
    void SetStringFormatFlags(int flags) { formatFlags_ = flags; }
    void SetFontUnit(int unit) { fontUnit_ = unit; }
    // The logical rectangle from left, top, width and height.
    platform::Rect LogicalRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    // Whether point (this control's coordinates) lies on the control as the
    // user sees it.
    bool ContainsLocal(int x, int y) const;

  protected:
    // Draws the control at its logical size with the origin at its top-left.
    virtual void DrawControl(platform::Graphics& g);
    // After the element is created.
    virtual void OnCreated() {}
    void RecomputeBounds();
    void RegisterTooltip(const std::wstring& text);
    // The measured size of the control's text in its font.
    platform::SizeF MeasureText(const std::wstring& text, float maxWidth);
    // The text drawn in colour argb at rect, glowing when asked to.
    void DrawControlText(platform::Graphics& g, const std::wstring& text,
                         const platform::RectF& rect, std::uint32_t argb, bool glow);
    // The control's text laid out once and reused while nothing changes.
    platform::TextLayout layout_;

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    platform::Rect bounds_;
    double rotation_ = 0, scaleX_ = 1.0, scaleY_ = 1.0, skewX_ = 0, skewY_ = 0;
    double originX_ = 0.5, originY_ = 0.5;
    std::unique_ptr<platform::Path> clipPath_;
    int clipAngle_ = kNoClip;
    int transparency_ = 0;
    std::wstring tooltip_, tag_, text_;
    bool hasBackground_ = false;
    std::uint32_t background_ = 0xFF000000;
    std::uint32_t foreground_ = kDefaultForeground;
    std::uint32_t foregroundDisabled_ = kDefaultDisabled;
    double fontSize_ = 12.0;
    std::wstring fontFamily_;
    int fontStyle_ = 0;
    int fontUnit_ = kUnitPixel;
    int textAlignment_ = 1, lineAlignment_ = 1;
    int trimming_ = 3;
    int formatFlags_ = 4096;
    bool frozen_ = false;
    bool textFromKey_ = true;
    bool textLighting_ = false, textMarkup_ = false, antiAlias_ = true;
    platform::CursorKind cursor_ = platform::CursorKind::Arrow;
    bool cursorApplied_ = false;
    std::wstring languageKey_, tooltipKey_;
    std::unique_ptr<platform::Surface> ownBackground_;
};

#pragma once
// The element object every element class derives from: the tree of the
// build, the control it made (kept until the control's window holds it),
// the recorded size, and the attribute dispatch with its findings.
#include <memory>
#include <string>
#include <vector>

#include "ui/cml/CCmlContext.h"
#include "ui/cml/CmlOutcome.h"
#include "ui/cml/ICmlObject.h"
#include "ui/controls/CxSkinCtrl.h"

class CLayerWnd;
class IEventListener;

class CCmlObject : public ICmlObject {
  public:
    CCmlObject(CCmlContext& context, std::wstring elementName);

    int SetAttribute(const std::wstring& name, const std::wstring& value) override;
    int Commit() override;
    void NotifyLoaded() override;
    std::wstring GetTypeName() override;
    void SetId(int id) override;
    void SetParent(ICmlObject* parent) override;
    IxSkinObject* GetControl() override { return control_; }
    ICmlObject* GetParent() override { return parent_; }
    CmlSize GetSize() override { return {width_, height_}; }
    void Release() override;
    void CreateControl() override;

    const std::wstring& ElementName() const { return elementName_; }
    const std::vector<ICmlObject*>& Children() const { return children_; }
    // The element the control's children go into (null without a control).
    CLayerWnd* ControlElement() const;
    // The page handler attached to this element's window or the nearest
    // window above it; null when there is none.
    IEventListener* FindHandler() const;

    // ---- what the attribute tables use ----
    CCmlContext& Context() { return context_; }
    void RecordWidth(int width) { width_ = width; }
    void RecordHeight(int height) { height_ = height; }
    int& FontBits() { return fontBits_; }
    double& SkewX() { return skewX_; }
    double& SkewY() { return skewY_; }
    std::wstring Text(const std::wstring& attribute, const std::wstring& value) {
        return context_.Translate(value, elementName_, attribute);
    }
    // Attaches the handler registered under name to this element's window;
    // false when there is none.
    bool AttachHandler(const std::wstring& name);

  protected:
    ~CCmlObject() override;
    // The element's tables in their order; Unknown when none knows name.
    virtual CmlOutcome Apply(const std::wstring& name, const std::wstring& value);
    // Whether attributes reach Apply: elements with a control, and elements
    // that keep values of their own (items, Embed).
    virtual bool AcceptsAttributes() const { return control_ != nullptr; }
    // The control this element creates; none by default.
    virtual std::unique_ptr<CxSkinCtrl> MakeControl() { return nullptr; }
    // Wraps an existing object (a window given to LoadWindow).
    void Wrap(IxSkinObject* control) { control_ = control; }
    // The control as a skinned control, or null.
    CxSkinCtrl* Ctrl() const;
    // Whether this element's control is the one it made (not a wrapped one).
    bool OwnsControl() const { return owned_ != nullptr; }

    CCmlContext& context_;

  private:
    void Detach(ICmlObject* child);

    std::wstring elementName_;
    std::vector<ICmlObject*> children_;
    ICmlObject* parent_ = nullptr;
    IxSkinObject* control_ = nullptr;
    // The control made here until its window holds it.
    std::unique_ptr<CxSkinCtrl> owned_;
    int width_ = 0;
    int height_ = 0;
    int fontBits_ = 0;
    double skewX_ = 0;
    double skewY_ = 0;
};

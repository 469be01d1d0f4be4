/*
 * Base behaviour of markup elements. SetAttribute filters out empty values, calls the subclass's
 * Apply and turns its outcome or exception into diagnostics and a result of 1 or 0. CreateControl
 * makes and owns the control; Commit creates it and gives up ownership once the control's element
 * has a parent. SetParent links elements both ways and passes on the parent's control, while
 * Release tears the tree down from the leaves. Handlers are attached to the control's layered
 * element and found by walking up its parents.
 */
#include "ui/cml/CCmlObject.h"

#include <algorithm>

#include "platform/text/Utf.h"
#include "ui/cml/CCmlHandlerHolder.h"
#include "ui/cml/ICmlHandlerFactory.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/CxSkinDialog.h"

CCmlObject::CCmlObject(CCmlContext& context, std::wstring elementName)
    : context_(context), elementName_(std::move(elementName)) {}

CCmlObject::~CCmlObject() = default;

int CCmlObject::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // An empty value is neither applied nor reported and counts as 0, as does any value for an
    // element that does not accept attributes.
    if (value.empty() || !AcceptsAttributes()) {
        return 0;
    }
    // BadValue is only the starting value; Apply either replaces it or throws.
    CmlOutcome outcome = CmlOutcome::BadValue;
    try {
        outcome = Apply(name, value);
    } catch (const std::exception& e) {
        // A control that refuses a value (a picture it cannot load) loses
        // this attribute only.
        context_.Diagnostics().Report(CCmlDiagnostics::Kind::BadValue, elementName_, name, value,
                                      platform::FromUtf8(e.what()));
        return 1;
    }
    using Kind = CCmlDiagnostics::Kind;
    // Every outcome except Unknown returns 1, even BadValue and MissingPicture: the attribute
    // counts as known to this element although it was not applied.
    switch (outcome) {
        case CmlOutcome::Applied:
            return 1;
        case CmlOutcome::BadValue:
            context_.Diagnostics().Report(Kind::BadValue, elementName_, name, value);
            return 1;
        case CmlOutcome::MissingPicture:
            context_.Diagnostics().Report(Kind::MissingPicture, elementName_, name,
                                          context_.ImagePath(value));
            return 1;
        case CmlOutcome::NoEffect:
            // Reported for the element's own attributes only, like unknown
            // names: a style sets such a property for every element of a type.
            if (context_.Diagnostics().StyleSource().empty()) {
                context_.Diagnostics().Report(Kind::NoEffect, elementName_, name, value);
            }
            return 1;
        case CmlOutcome::Unknown:
            // Type styles ("Control" above all) set properties that many
            // elements do not have; only the element's own attributes count.
            if (context_.Diagnostics().StyleSource().empty()) {
                context_.Diagnostics().Report(Kind::UnknownAttribute, elementName_, name, value);
            }
            return 0;
    }
    return 0;
}

CmlOutcome CCmlObject::Apply(const std::wstring&, const std::wstring&) {
    return CmlOutcome::Unknown;
}

int CCmlObject::Commit() {
    if (!control_) {
        return 0;
    }
    const int created = control_->Create();
    // Once the window's element holds the control, the window owns it.
    if (owned_ && owned_->Parent()) {
        // release() gives up ownership without destroying the control, so the control is not
        // deleted with this element while the window owns it; with no parent yet, this element
        // keeps it.
        owned_.release();
    }
    return created;
}

void CCmlObject::NotifyLoaded() {
    const CLayerWnd* element = ControlElement();
    if (IEventListener* handler = element ? CCmlHandlerHolder::Find(*element) : nullptr) {
        handler->NotifyLoaded();
    }
}

std::wstring CCmlObject::GetTypeName() {
    return control_ ? control_->GetTypeName() : std::wstring();
}

void CCmlObject::SetId(int id) {
    if (control_) {
        control_->SetId(id);
    }
}

void CCmlObject::SetParent(ICmlObject* parent) {
    parent_ = parent;
    // The child adds itself to a CCmlObject parent's list so that the parent's Release can reach
    // it later.
    if (auto* object = dynamic_cast<CCmlObject*>(parent)) {
        object->children_.push_back(this);
    }
    // The control is reparented only when this element already has one; a control made afterwards
    // is not linked here.
    if (control_ && parent) {
        control_->SetParent(parent->GetControl());
    }
}

void CCmlObject::Release() {
    if (auto* object = dynamic_cast<CCmlObject*>(parent_)) {
        object->Detach(this);
    }
    parent_ = nullptr;
    // Each child's Release calls Detach on this object and so shrinks children_; taking the back
    // element each time keeps the loop valid while the vector changes.
    while (!children_.empty()) {
        ICmlObject* child = children_.back();
        child->Release();  // detaches itself
    }
    // The object must have been allocated with new and must not be used after Release returns.
    delete this;
}

void CCmlObject::Detach(ICmlObject* child) {
    // Erase-remove drops every occurrence of child from the list.
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void CCmlObject::CreateControl() {
    // Reassigning owned_ destroys any control it held before; a null result leaves control_ null,
    // so later Apply calls find no control.
    owned_ = MakeControl();
    control_ = owned_.get();
    if (!control_) {
        context_.Diagnostics().Report(CCmlDiagnostics::Kind::NoControl, elementName_, {}, {});
    }
}

CxSkinCtrl* CCmlObject::Ctrl() const {
    return dynamic_cast<CxSkinCtrl*>(control_);
}

CLayerWnd* CCmlObject::ControlElement() const {
    auto* object = dynamic_cast<CxSkinObject*>(control_);
    return object ? object->Element() : nullptr;
}

IEventListener* CCmlObject::FindHandler() const {
    // Walks from the control's element up through its parents and returns the nearest handler, so
    // an element without a handler of its own uses its closest ancestor's.
    for (const CLayerWnd* element = ControlElement(); element; element = element->Parent()) {
        if (IEventListener* handler = CCmlHandlerHolder::Find(*element)) {
            return handler;
        }
    }
    return nullptr;
}

bool CCmlObject::AttachHandler(const std::wstring& name) {
    CLayerWnd* element = ControlElement();
    ICmlHandlerFactory* factory = context_.Handlers();
    if (!element || !factory) {
        return false;
    }
    std::unique_ptr<IEventListener> made = factory->CreateHandler(name);
    if (!made) {
        return false;
    }
    // made is moved into the holder, which returns the pointer it keeps; a null return gives
    // false.
    IEventListener* handler = CCmlHandlerHolder::Attach(*element, std::move(made));
    if (!handler) {
        return false;
    }
    // A dialog also takes the handler as its page handler, before the handler is attached to the
    // control.
    if (auto* dialog = dynamic_cast<CxSkinDialog*>(control_)) {
        dialog->SetPageHandler(handler);
    }
    handler->Attach(control_);
    return true;
}

#pragma once
// The identity of a control or skinned window towards the markup layer:
// its identifier, its parent object and the element its children go into.
#include <string>

#include "ui/controls/IxSkinObject.h"

class CLayerWnd;

class CxSkinObject : public IxSkinObject {
  public:
    void SetId(int id) override { id_ = id; }
    // Remembers parent and resolves the element children go into: a
    // dialog's root element, or the parent control itself.
    void SetParent(IxSkinObject* parent) override;
    platform::Point GetOrigin() override { return {}; }

    int ObjectId() const { return id_; }
    IxSkinObject* ParentObject() const { return parentObject_; }
    CLayerWnd* ParentElement() const { return parentElement_; }
    // The element of this object: where its children are created.
    virtual CLayerWnd* Element() = 0;

  private:
    int id_ = 0;
    IxSkinObject* parentObject_ = nullptr;
    CLayerWnd* parentElement_ = nullptr;
};

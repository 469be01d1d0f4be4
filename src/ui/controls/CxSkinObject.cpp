/*
 * Keeps the parent and caches its element, null unless the parent is a CxSkinObject.
 */
#include "ui/controls/CxSkinObject.h"

void CxSkinObject::SetParent(IxSkinObject* parent) {
    parentObject_ = parent;
    auto* object = dynamic_cast<CxSkinObject*>(parent);
    parentElement_ = object ? object->Element() : nullptr;
}

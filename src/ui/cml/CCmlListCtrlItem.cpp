/*
 * Applies the attributes of a "ListCtrlItem" to a CxSkinListCtrlItem. The common table takes a
 * name first. The item's table then maps three picture names to SetSkinImage, with the template
 * argument choosing the state, so one Picture function serves normal, over and selected.
 */
#include "ui/cml/CCmlListCtrlItem.h"

#include "ui/cml/CmlAttributes.h"
#include "ui/controls/CxSkinListCtrlItem.h"

namespace {

using Item = CxSkinListCtrlItem;

template <int picture>
CmlOutcome Picture(CCmlObject& e, Item& item, const std::wstring& v) {
    return cml::ApplyImage(e, v,
                           [&](const std::wstring& path) { item.SetSkinImage(picture, path); });
}

const cml::Table<Item>& ItemTable() {
    static const cml::Table<Item> table = {
        {L"Image.Normal", Picture<Item::kNormal>},
        {L"Image.Over", Picture<Item::kOver>},
        {L"Image.Selected", Picture<Item::kSelected>},
    };
    return table;
}

}  // namespace

CmlOutcome CCmlListCtrlItem::Apply(const std::wstring& name, const std::wstring& value) {
    // A control of another type makes every attribute Unknown.
    auto* item = dynamic_cast<Item*>(Ctrl());
    if (!item) {
        return CmlOutcome::Unknown;
    }
    const CmlOutcome common = cml::ApplyCommon(*this, *item, name, value);
    if (common != CmlOutcome::Unknown) {
        return common;
    }
    return cml::ApplyFrom(ItemTable(), *this, *item, name, value);
}

std::unique_ptr<CxSkinCtrl> CCmlListCtrlItem::MakeControl() {
    return std::make_unique<CxSkinListCtrlItem>();
}

/*
 * Applies "ListCtrl" attributes to a CxSkinListCtrl. The common table goes first, then two names
 * checked inline: a background picture and a background colour. Every other name is Unknown, and a
 * missing or mistyped control makes every name Unknown.
 */
#include "ui/cml/CCmlListCtrl.h"

#include "ui/cml/CmlAttributes.h"
#include "ui/controls/CxSkinListCtrl.h"

CmlOutcome CCmlListCtrl::Apply(const std::wstring& name, const std::wstring& value) {
    auto* list = dynamic_cast<CxSkinListCtrl*>(Ctrl());
    if (!list) {
        return CmlOutcome::Unknown;
    }
    const CmlOutcome common = cml::ApplyCommon(*this, *list, name, value);
    if (common != CmlOutcome::Unknown) {
        return common;
    }
    if (name == L"Image.Background") {
        return cml::ApplyImage(*this, value,
                               [&](const std::wstring& path) { list->SetBkImage(path); });
    }
    if (name == L"List.Background") {
        return cml::ApplyColour(value, [&](std::uint32_t argb) { list->SetBkColor(argb); });
    }
    return CmlOutcome::Unknown;
}

std::unique_ptr<CxSkinCtrl> CCmlListCtrl::MakeControl() {
    return std::make_unique<CxSkinListCtrl>();
}

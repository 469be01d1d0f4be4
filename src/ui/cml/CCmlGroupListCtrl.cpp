/*
 * Makes a grouped template list and sends its attributes through the template list's own applier,
 * so both elements read one attribute table.
 */
#include "ui/cml/CCmlGroupListCtrl.h"

#include "ui/cml/CCmlListCtrl2.h"
#include "ui/controls/CxSkinGroupListCtrl.h"

CmlOutcome CCmlGroupListCtrl::Apply(const std::wstring& name, const std::wstring& value) {
    auto* list = dynamic_cast<CxSkinGroupListCtrl*>(Ctrl());
    // Without the list control every name is unknown.
    return list ? CCmlListCtrl2::ApplyList(*this, *list, name, value) : CmlOutcome::Unknown;
}

std::unique_ptr<CxSkinCtrl> CCmlGroupListCtrl::MakeControl() {
    auto list = std::make_unique<CxSkinGroupListCtrl>();
    // The list gets the same builder setup as the template list, taken from this element's
    // context.
    CCmlListCtrl2::GiveBuilder(context_, *list);
    return list;
}

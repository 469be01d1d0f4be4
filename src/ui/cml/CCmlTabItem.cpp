/*
 * Holds one tab item's values until Commit, then adds the item to the parent tab through
 * CCmlTab::AddItem, which also applies the tab's shared item settings. The item makes no control
 * of its own. GetControl hands out the tab's control, so elements nested in the item are built
 * into the tab. On Release, the first such element is bound as the item's page, using the index
 * that Commit stored.
 */
#include "ui/cml/CCmlTabItem.h"

#include "ui/cml/CCmlTab.h"
#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinTab.h"

CCmlTabItem::CCmlTabItem(CCmlContext& context) : CCmlObject(context, L"TabItem") {}

CCmlTab* CCmlTabItem::Tab() {
    return dynamic_cast<CCmlTab*>(GetParent());
}

IxSkinObject* CCmlTabItem::GetControl() {
    CCmlTab* tab = Tab();
    return tab ? tab->GetControl() : nullptr;
}

CmlOutcome CCmlTabItem::Apply(const std::wstring& name, const std::wstring& value) {
    if (name == L"Name") {
        name_ = value;
        return CmlOutcome::Applied;
    }
    if (name == L"Text") {
        text_ = value;
        return CmlOutcome::Applied;
    }
    if (name == L"Tooltip") {
        // The tooltip goes through the element's Text lookup, while Name and Text are kept exactly
        // as written.
        tooltip_ = Text(name, value);
        return CmlOutcome::Applied;
    }
    if (name == L"Image") {
        return cml::ApplyImage(*this, value, [&](const std::wstring& path) { image_ = path; });
    }
    if (name == L"Left") {
        return cml::ApplyCoordinate(value, [&](int n) { left_ = n; });
    }
    if (name == L"Top") {
        return cml::ApplyCoordinate(value, [&](int n) { top_ = n; });
    }
    return CmlOutcome::Unknown;
}

int CCmlTabItem::Commit() {
    CCmlTab* tab = Tab();
    if (!tab || !tab->TabCtrl()) {
        context_.Diagnostics().Report(CCmlDiagnostics::Kind::NoControl, ElementName(), {}, name_,
                                      L"not inside a tab");
        return 0;
    }
    CCmlTab::Item item{name_, text_, tooltip_, image_};
    // Without a place of its own the item follows the one before it.
    if (left_ || top_) {
        // Example: Left="10" with no Top gives left 10 and top 0. With neither set, both stay at
        // the Item default of -1.
        item.left = left_.value_or(0);
        item.top = top_.value_or(0);
    }
    index_ = tab->AddItem(item);
    // The held values are cleared once handed over; only index_ is kept, for HandOverPage.
    name_.clear();
    text_.clear();
    tooltip_.clear();
    image_.clear();
    left_.reset();
    top_.reset();
    // 1 when the tab accepted the item, 0 when it returned -1.
    return index_ >= 0 ? 1 : 0;
}

void CCmlTabItem::HandOverPage() {
    CCmlTab* tab = Tab();
    CxSkinTab* control = tab ? tab->TabCtrl() : nullptr;
    // index_ stays -1 when Commit never ran or failed, and then no page is bound.
    if (!control || index_ < 0) {
        return;
    }
    for (ICmlObject* child : Children()) {
        auto* object = dynamic_cast<CCmlObject*>(child);
        CLayerWnd* page = object ? object->ControlElement() : nullptr;
        // Only a child whose control element sits directly in the tab qualifies, and the first
        // match wins; later children stay ordinary tab content.
        if (page && page->Parent() == control) {
            control->SetItemPage(index_, page);
            return;
        }
    }
}

void CCmlTabItem::Release() {
    HandOverPage();
    CCmlObject::Release();
}

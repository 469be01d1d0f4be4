/*
 * Stores Name as written and Content through Text, so the row's text is taken from the language.
 * Commit passes both to the parent control's AddItem and returns 1, or returns 0 when there is no
 * parent or its control is not an IxSkinListBox.
 */
#include "ui/cml/CCmlListBoxItem.h"

#include "ui/controls/IxSkinListBox.h"

CCmlListBoxItem::CCmlListBoxItem(CCmlContext& context) : CCmlObject(context, L"ListBoxItem") {}

CmlOutcome CCmlListBoxItem::Apply(const std::wstring& name, const std::wstring& value) {
    if (name == L"Name") {
        name_ = value;
        return CmlOutcome::Applied;
    }
    if (name == L"Content") {
        content_ = Text(name, value);
        return CmlOutcome::Applied;
    }
    return CmlOutcome::Unknown;
}

int CCmlListBoxItem::Commit() {
    ICmlObject* parent = GetParent();
    auto* list = parent ? dynamic_cast<IxSkinListBox*>(parent->GetControl()) : nullptr;
    if (!list) {
        return 0;
    }
    list->AddItem(name_, content_);
    name_.clear();
    content_.clear();
    return 1;
}

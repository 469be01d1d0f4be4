/*
 * Turns a "ComboBoxItem" element into one text row of the enclosing combo box. Apply keeps the
 * name and the translated content, checks ParentIndex against the rows already added, and accepts
 * pictures without effect. Commit appends the row and clears the kept values.
 */
#include "ui/cml/CCmlComboBoxItem.h"

#include "ui/cml/CCmlComboBox.h"
#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinComboBox.h"

CCmlComboBoxItem::CCmlComboBoxItem(CCmlContext& context) : CCmlObject(context, L"ComboBoxItem") {}

CCmlComboBox* CCmlComboBoxItem::Combo() {
    return dynamic_cast<CCmlComboBox*>(GetParent());
}

CmlOutcome CCmlComboBoxItem::Apply(const std::wstring& name, const std::wstring& value) {
    if (name == L"Name") {
        name_ = value;
        return CmlOutcome::Applied;
    }
    if (name == L"Content") {
        // Text translates the value where it applies, so the row shows the language's text.
        content_ = Text(name, value);
        return CmlOutcome::Applied;
    }
    if (name == L"ParentIndex") {
        const auto index = cml::ParseInteger(value);
        if (!index) {
            return CmlOutcome::BadValue;
        }
        if (*index < 0) {
            return CmlOutcome::Applied;  // no parent row
        }
        // Only a row added before this one can be its parent.
        CxSkinComboBox* box = Combo() ? Combo()->Box() : nullptr;
        // The index is checked against the rows committed so far. After two rows, 0 and 1 report
        // no effect, while 2 is a bad value.
        return box && *index < box->GetCount() ? CmlOutcome::NoEffect : CmlOutcome::BadValue;
    }
    if (name == L"Image" || name == L"Image.Selected") {
        return cml::WithoutEffect(cml::ApplyImage(*this, value, [](const std::wstring&) {}));
    }
    return CmlOutcome::Unknown;
}

int CCmlComboBoxItem::Commit() {
    CxSkinComboBox* box = Combo() ? Combo()->Box() : nullptr;
    // Outside a combo box the row is reported and dropped, and 0 elements are counted.
    if (!box) {
        context_.Diagnostics().Report(CCmlDiagnostics::Kind::NoControl, ElementName(), {}, name_,
                                      L"not inside a combo box");
        return 0;
    }
    box->AddString(content_);
    // The values are cleared, so a later Commit on this element starts from empty.
    name_.clear();
    content_.clear();
    return 1;
}

/*
 * Handles the "Canvas" element, either as a new CxSkinPanel or as a wrapper around an existing
 * control. Apply treats "Name" first, then tries the panel table when the control is a panel, and
 * ends with the common table. A wrapped canvas skips the base Commit, because its control already
 * exists.
 */
#include "ui/cml/CCmlCanvas.h"

#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinCtrl.h"
#include "ui/controls/CxSkinPanel.h"

namespace {

using Panel = CxSkinPanel;

const cml::Table<Panel>& PanelTable() {
    static const cml::Table<Panel> table = {
        {L"Background.Image",
         [](CCmlObject& e, Panel& p, const std::wstring& v) {
             // Relative paths and errors are settled by cml::ApplyImage, not here.
             return cml::ApplyImage(e, v, [&](const std::wstring& path) { p.SetBkImage(path); });
         }},
        {L"Stretch",
         [](CCmlObject&, Panel& p, const std::wstring& v) {
             const auto mode = cml::StretchMode(v);
             if (!mode) {
                 return CmlOutcome::BadValue;
             }
             p.SetStretchMode(*mode);
             return CmlOutcome::Applied;
         }},
        {L"Scroll.cx", cml::NoEffectInteger<Panel>},
        {L"Scroll.cy", cml::NoEffectInteger<Panel>},
        {L"Page.cx", cml::NoEffectInteger<Panel>},
        {L"Page.cy", cml::NoEffectInteger<Panel>},
        {L"Animate.Style", cml::NoEffectText<Panel>},
    };
    return table;
}

}  // namespace

CCmlCanvas::CCmlCanvas(CCmlContext& context, std::wstring elementName)
    : CCmlObject(context, std::move(elementName)) {}

CCmlCanvas::CCmlCanvas(CCmlContext& context, IxSkinObject& control)
    : CCmlObject(context, L"Canvas"), wrapped_(true) {
    // The control is given, not made, so MakeControl is not used for this canvas.
    Wrap(&control);
}

int CCmlCanvas::Commit() {
    // Returns 1 for a wrapped control without running the base Commit.
    return wrapped_ ? 1 : CCmlObject::Commit();
}

std::unique_ptr<CxSkinCtrl> CCmlCanvas::MakeControl() {
    return std::make_unique<CxSkinPanel>();
}

CmlOutcome CCmlCanvas::Apply(const std::wstring& name, const std::wstring& value) {
    CxSkinCtrl* control = Ctrl();
    if (name == L"Name") {
        // The handler is attached even when no control exists yet; the name is set on the control
        // only when there is one.
        AttachHandler(value);
        if (control) {
            control->SetName(value);
        }
        return CmlOutcome::Applied;
    }
    // A wrapped control of another class skips the panel table and gets only the common
    // attributes.
    if (auto* panel = dynamic_cast<Panel*>(control)) {
        const CmlOutcome own = cml::ApplyFrom(PanelTable(), *this, *panel, name, value);
        if (own != CmlOutcome::Unknown) {
            return own;
        }
    }
    return control ? cml::ApplyCommon(*this, *control, name, value) : CmlOutcome::Unknown;
}

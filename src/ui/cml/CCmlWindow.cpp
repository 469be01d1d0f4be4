/*
 * Applies a root window element's attributes to an existing CxSkinDialog, which the constructor
 * wraps instead of creating a control. Only the window's own table is consulted, so the shared
 * control attributes are not used; names such as "Width" and "Opacity" have dialog-specific
 * versions here. After the whole document is built, NotifyLoaded creates the dialog before the
 * base notification runs.
 */
#include "ui/cml/CCmlWindow.h"

#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinDialog.h"

namespace {

using Dialog = CxSkinDialog;

// The size is recorded on the element, and both sides are sent together because SetDialogSize
// takes the pair. For example, Width="400" with a recorded height of 300 sends (400, 300).
// Negative or unparsable values are rejected before anything is recorded.
CmlOutcome SetSize(CCmlObject& e, Dialog& d, const std::wstring& v, bool width) {
    const auto n = cml::ParseCoordinate(v);
    if (!n || *n < 0) {
        return CmlOutcome::BadValue;
    }
    width ? e.RecordWidth(*n) : e.RecordHeight(*n);
    d.SetDialogSize(e.GetSize().width, e.GetSize().height);
    return CmlOutcome::Applied;
}

const cml::Table<Dialog>& WindowTable() {
    static const cml::Table<Dialog> table = {
        {L"Name",
         [](CCmlObject& e, Dialog& d, const std::wstring& v) {
             // The name both attaches the page handler for that name and names the dialog.
             e.AttachHandler(v);
             d.SetName(v);
             return CmlOutcome::Applied;
         }},
        {L"Title",
         [](CCmlObject& e, Dialog& d, const std::wstring& v) {
             d.SetTitle(e.Text(L"Title", v));
             return CmlOutcome::Applied;
         }},
        {L"Background.Image",
         [](CCmlObject& e, Dialog& d, const std::wstring& v) {
             return cml::ApplyImage(e, v,
                                    [&](const std::wstring& path) { d.SetBackgroundImage(path); });
         }},
        {L"Stretch",
         [](CCmlObject&, Dialog& d, const std::wstring& v) {
             const auto mode = cml::StretchMode(v);
             if (!mode) {
                 return CmlOutcome::BadValue;
             }
             d.SetBackgroundStretchMode(*mode);
             return CmlOutcome::Applied;
         }},
        {L"AllowsTransparency",
         [](CCmlObject&, Dialog&, const std::wstring&) { return CmlOutcome::Applied; }},
        {L"Opacity",
         [](CCmlObject&, Dialog& d, const std::wstring& v) {
             // Opacity becomes a transparency percentage through TransparencyFor; for example, 0.8
             // gives 20.
             return cml::ApplyNumber(
                 v, [&](double n) { d.SetTransparency(cml::TransparencyFor(n), false); });
         }},
        {L"Topmost",
         [](CCmlObject&, Dialog& d, const std::wstring& v) {
             // Without a message loop or a window, the value is dropped but still reported as
             // Applied.
             if (d.Loop() && d.Window()) {
                 d.Loop()->SetTopmost(d.Window(), cml::ParseBool(v));
             }
             return CmlOutcome::Applied;
         }},
        {L"AutoHidden",
         [](CCmlObject&, Dialog& d, const std::wstring& v) {
             d.SetAutoHidden(cml::ParseBool(v));
             return CmlOutcome::Applied;
         }},
        {L"Width",
         [](CCmlObject& e, Dialog& d, const std::wstring& v) { return SetSize(e, d, v, true); }},
        {L"Height",
         [](CCmlObject& e, Dialog& d, const std::wstring& v) { return SetSize(e, d, v, false); }},
        {L"CornerRadius",
         [](CCmlObject&, Dialog& d, const std::wstring& v) {
             return cml::ApplyCoordinate(v, [&](int n) { d.SetCornerRadius(n); });
         }},
    };
    return table;
}

}  // namespace

CCmlWindow::CCmlWindow(CCmlContext& context, CxSkinDialog& dialog)
    : CCmlObject(context, L"Window"), dialog_(dialog) {
    // The wrapped dialog becomes this element's control, so the element never makes one of its
    // own.
    Wrap(&dialog);
}

CmlOutcome CCmlWindow::Apply(const std::wstring& name, const std::wstring& value) {
    return cml::ApplyFrom(WindowTable(), *this, dialog_, name, value);
}

void CCmlWindow::NotifyLoaded() {
    // Creating the dialog first lets it apply its size and corner shape before the page handler
    // hears that the document is loaded.
    dialog_.Create();
    CCmlObject::NotifyLoaded();
}

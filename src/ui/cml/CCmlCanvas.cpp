#include "ui/cml/CCmlCanvas.h"

#include "ui/cml/CmlAttributes.h"
#include "ui/controls/CxSkinCtrl.h"

CCmlCanvas::CCmlCanvas(CCmlContext& context, std::wstring elementName)
    : CCmlObject(context, std::move(elementName)) {}

CCmlCanvas::CCmlCanvas(CCmlContext& context, IxSkinObject& control)
    : CCmlObject(context, L"Canvas"), wrapped_(true) {
    Wrap(&control);
}

int CCmlCanvas::Commit() {
    return wrapped_ ? 1 : CCmlObject::Commit();
}

CmlOutcome CCmlCanvas::Apply(const std::wstring& name, const std::wstring& value) {
    CxSkinCtrl* control = Ctrl();
    if (name == L"Name") {
        AttachHandler(value);
        if (control) {
            control->SetName(value);
        }
        return CmlOutcome::Applied;
    }
    return control ? cml::ApplyCommon(*this, *control, name, value) : CmlOutcome::Unknown;
}

/*
 * A do-nothing page handler used when documents are built without the program. Handler names are
 * registered with factories that create stubs, and a stub builds an embedded page's document
 * straight into its own root through the markup controller.
 */
#include "pages/CStubHandler.h"

#include "pages/CDynamicClass.h"
#include "pages/HandlerRegistration.h"
#include "ui/cml/CCmlController.h"
#include "ui/controls/CxSkinCtrl.h"

CStubHandler::CStubHandler(std::wstring name, CCmlController& controller)
    : name_(std::move(name)), controller_(controller) {}

bool CStubHandler::EmbedPage(const std::wstring& name, const platform::Rect& rect, bool visible) {
    // "FrameContent" is a navigation area that only a real handler fills.
    if (!Root() || name == L"FrameContent") {
        return false;
    }
    // The page is built from the document path the controller gives for the name, inside the given
    // rectangle of the root.
    IxSkinObject* page = controller_.LoadContent(controller_.DocumentPath(name), *Root(), rect);
    // Visibility is set only when the built object is a control; the result is true whenever
    // anything was built.
    if (auto* control = dynamic_cast<CxSkinCtrl*>(page)) {
        control->SetVisible(visible);
    }
    return page != nullptr;
}

void CStubHandler::RegisterStubs(CCmlController& controller) {
    for (std::wstring_view name : pages::kHandlerNames) {
        const std::wstring key(name);
        // The key is copied into each factory so every stub keeps its own name; the controller is
        // held by reference and must outlive these registrations.
        CDynamicClass::Register(
            key, [key, &controller] { return std::make_unique<CStubHandler>(key, controller); });
    }
}

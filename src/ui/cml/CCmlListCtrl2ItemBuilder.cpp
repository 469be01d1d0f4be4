/*
 * Builds one item: the controller turns the document name into a path and loads it as content
 * under the list within rect. Only a CxSkinCtrl root is returned; otherwise the result is nullptr.
 */
#include "ui/cml/CCmlListCtrl2ItemBuilder.h"

#include "ui/cml/CCmlController.h"
#include "ui/controls/CxSkinCtrl.h"

CxSkinCtrl* CCmlListCtrl2ItemBuilder::BuildItem(const std::wstring& document, CxSkinCtrl& list,
                                                const platform::Rect& rect) {
    IxSkinObject* root = controller_.LoadContent(controller_.DocumentPath(document), list, rect);
    auto* control = dynamic_cast<CxSkinCtrl*>(root);
    if (root && !control) {
        // Only a control can be an item; anything else built goes again.
        if (auto* element = dynamic_cast<CxSkinObject*>(root)) {
            CLayerWnd::DestroyElement(element->Element());
        }
    }
    return control;
}

/*
 * Configures a template list, CxSkinListCtrl2. ApplyList is static so another element type can run
 * the same three stages on its own list: the common table, then the list's own static table, then
 * the control's SetProperty for whatever remains. MakeControl creates the list and, through
 * GiveBuilder, gives it an item builder bound to the context's controller, so items can later be
 * built from their template documents.
 */
#include "ui/cml/CCmlListCtrl2.h"

#include "ui/cml/CCmlController.h"
#include "ui/cml/CCmlListCtrl2ItemBuilder.h"
#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinListCtrl2.h"

namespace {

using List = CxSkinListCtrl2;

template <int picture>
CmlOutcome ScrollImage(CCmlObject& e, List& l, const std::wstring& v) {
    return cml::ApplyImage(e, v,
                           [&](const std::wstring& path) { l.SetScrollImage(picture, path); });
}

const cml::Table<List>& ListTable() {
    static const cml::Table<List> table = {
        {L"Image.Background",
         [](CCmlObject& e, List& l, const std::wstring& v) {
             return cml::ApplyImage(e, v, [&](const std::wstring& path) { l.SetBkImage(path); });
         }},
        {L"List.Background",
         [](CCmlObject&, List& l, const std::wstring& v) {
             return cml::ApplyColour(v, [&](std::uint32_t c) { l.SetBackgroundColor(c); });
         }},
        {L"List.Margin",
         [](CCmlObject&, List& l, const std::wstring& v) {
             const auto m = cml::ParseMargins(v);
             if (!m) {
                 return CmlOutcome::BadValue;
             }
             l.SetListMargin((*m)[0], (*m)[1], (*m)[2], (*m)[3]);
             return CmlOutcome::Applied;
         }},
        {L"Item.Width",
         [](CCmlObject&, List& l, const std::wstring& v) {
             // Item.Width and Item.Height each set one side and keep the other as the list
             // currently has it, so their order does not matter: width 120 and height 40 give 120
             // by 40 either way.
             return cml::ApplyInteger(v, [&](int n) { l.SetItemSize(n, l.ItemHeight()); });
         }},
        {L"Item.Height",
         [](CCmlObject&, List& l, const std::wstring& v) {
             return cml::ApplyInteger(v, [&](int n) { l.SetItemSize(l.ItemWidth(), n); });
         }},
        {L"Scroll.Image.Background", ScrollImage<List::kScrollBackground>},
        {L"Scroll.Image.Thumb.Normal", ScrollImage<List::kScrollThumb>},
        {L"Scroll.Image.Thumb.MouseOver", ScrollImage<List::kScrollThumbOver>},
        {L"Scroll.Image.Thumb.Selected", ScrollImage<List::kScrollThumbDown>},
        {L"ScrollButton.Top.Image.Normal", ScrollImage<List::kUpNormal>},
        {L"ScrollButton.Top.Image.MouseOver", ScrollImage<List::kUpOver>},
        {L"ScrollButton.Top.Image.Selected", ScrollImage<List::kUpDown>},
        {L"ScrollButton.Top.Image.Disable", ScrollImage<List::kUpDisabled>},
        {L"ScrollButton.Bottom.Image.Normal", ScrollImage<List::kDownNormal>},
        {L"ScrollButton.Bottom.Image.MouseOver", ScrollImage<List::kDownOver>},
        {L"ScrollButton.Bottom.Image.Selected", ScrollImage<List::kDownDown>},
        {L"ScrollButton.Bottom.Image.Disable", ScrollImage<List::kDownDisabled>},
    };
    return table;
}

}  // namespace

CmlOutcome CCmlListCtrl2::ApplyList(CCmlObject& element, CxSkinListCtrl2& list,
                                    const std::wstring& name, const std::wstring& value) {
    const CmlOutcome common = cml::ApplyCommon(element, list, name, value);
    if (common != CmlOutcome::Unknown) {
        return common;
    }
    const CmlOutcome own = cml::ApplyFrom(ListTable(), element, list, name, value);
    if (own != CmlOutcome::Unknown) {
        return own;
    }
    // The prompt is a text of the language; the other properties as written.
    const std::wstring passed = name == L"EmptyContentPrompt" ? element.Text(name, value) : value;
    // SetProperty's false means the list does not know the name, which becomes Unknown; this last
    // stage never yields BadValue.
    return list.SetProperty(name, passed) ? CmlOutcome::Applied : CmlOutcome::Unknown;
}

void CCmlListCtrl2::GiveBuilder(CCmlContext& context, CxSkinListCtrl2& list) {
    // When the context's controller is not a CCmlController, no builder is given.
    if (auto* controller = dynamic_cast<CCmlController*>(context.Controller())) {
        list.SetItemBuilder(std::make_unique<CCmlListCtrl2ItemBuilder>(*controller));
    }
}

CmlOutcome CCmlListCtrl2::Apply(const std::wstring& name, const std::wstring& value) {
    auto* list = dynamic_cast<List*>(Ctrl());
    // The control is looked up on every call; a missing or different control turns each attribute
    // into Unknown.
    return list ? ApplyList(*this, *list, name, value) : CmlOutcome::Unknown;
}

std::unique_ptr<CxSkinCtrl> CCmlListCtrl2::MakeControl() {
    auto list = std::make_unique<CxSkinListCtrl2>();
    // The builder is set before the list is returned, and control_ is only set from that return
    // value, so the builder is already in place when any attribute reaches SetProperty.
    GiveBuilder(context_, *list);
    return list;
}

/*
 * Supplies the code-built items, the event recorder and the list makers that the list tests share.
 * CodeItems turns a style string into a control: a row panel with three state pictures, a label
 * and a button, a title strip, a plain button, or nothing. The makers configure a list, create it
 * in the fixture's dialog and attach the Events recorder, which turns each report into one text
 * line. ExpectRangeApplied and PixelAt then check the virtualised items and the painted result.
 */
#include "ListCtrl2Fixture.h"

#include "platform/text/Format.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinStatic2.h"

namespace list_test {

CxSkinCtrl* CodeItems::BuildItem(const std::wstring& document, CxSkinCtrl& list,
                                 const platform::Rect& rect) {
    if (document == L"NotAnItem") {
        auto* button = new CxSkinButton2();
        button->Create(rect, &list, 0);
        return button;
    }
    if (document == L"Title") {
        auto* title = new CxSkinStatic2();
        title->SetName(L"group_title");
        title->SetBackgroundColor(kTitleColour);
        title->Create({0, 0, 120, 20}, &list, 0);
        return title;
    }
    if (document != L"Row") {
        return nullptr;
    }
    // Built once and shared by every row, one picture per state index, so the loop below relies on
    // kPictureCount not exceeding these three.
    static const std::wstring pictures[] = {
        family_test::Picture(L"row-normal", 8, 8, kNormalColour),
        family_test::Picture(L"row-over", 8, 8, kOverColour),
        family_test::Picture(L"row-selected", 8, 8, kSelectedColour)};
    auto* item = new CxSkinListCtrlItem();
    item->SetName(L"Row");
    for (int picture = 0; picture < CxSkinListCtrlItem::kPictureCount; ++picture) {
        item->SetSkinImage(picture, pictures[picture]);
    }
    item->Create(rect, &list, 0);
    auto* label = new CxSkinStatic2();
    label->SetName(L"title");
    label->Create({2, 2, 40, 12}, item, 0);
    auto* button = new CxSkinButton2();
    button->SetName(L"BtnKTV");
    // A 20-wide button inset 2 from the row's right edge, in row coordinates: a 100-wide row puts
    // it at {78, 2, 98, 12}.
    button->Create({rect.Width() - 22, 2, rect.Width() - 2, 12}, item, 0);
    ++built;
    return item;
}

void Events::OnItemActivated(const std::wstring& name, int index) {
    lines.push_back(platform::Format(L"activated:{}={}", name, index));
}

void Events::OnNeedMore(const std::wstring& name) {
    lines.push_back(L"more:" + name);
    if (onNeedMore) {
        onNeedMore();
    }
}

void Events::OnGroupItemActivated(const std::wstring& name, int group, int item) {
    lines.push_back(platform::Format(L"group:{}={},{}", name, group, item));
}

namespace {

// Both makers apply this before Create.
void Configure(CxSkinListCtrl2& list, const ListLayout& l) {
    list.SetName(L"List");
    list.SetItemBuilder(std::make_unique<CodeItems>());
    list.SetProperty(L"ItemStyle", L"Row");
    list.SetItemSize(l.itemWidth, l.itemHeight);
    list.SetItemSpacing(l.spacingX, l.spacingY);
    list.SetListMargin(l.margins[0], l.margins[1], l.margins[2], l.margins[3]);
}

}  // namespace

CxSkinListCtrl2* ListFixture::MakeList(const Layout& layout, int count) {
    auto* list = new CxSkinListCtrl2();
    Configure(*list, layout);
    list->Create(layout.rect, dialog_.get(), 0);
    list->SetListener(&events_);
    for (int i = 0; i < count; ++i) {
        // Appending returns the new index, so the rows end up at indices 0 to count - 1 in order.
        EXPECT_EQ(list->AddItem(true), i);
    }
    return list;
}

CxSkinGroupListCtrl* ListFixture::MakeGroupList(const Layout& layout) {
    auto* list = new CxSkinGroupListCtrl();
    Configure(*list, layout);
    list->SetProperty(L"TitleStyle", L"Title");
    list->Create(layout.rect, dialog_.get(), 0);
    list->SetGroupListener(&events_);
    return list;
}

void ListFixture::ExpectRangeApplied(CxSkinListCtrl2& list) {
    for (int k = 0; k < list.GetItemCount(); ++k) {
        const bool active = k >= list.FirstActive() && k < list.EndActive();
        CxSkinCtrl* item = list.GetEntry(k);
        // A null entry stops the check here, since the visibility test below would dereference it.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->IsVisible(), active) << "item " << k;
        if (active) {
            EXPECT_EQ(item->GetRect(), list.ItemRect(k)) << "item " << k;
        }
    }
}

std::uint32_t ListFixture::PixelAt(int x, int y) {
    // Paints first so that the pixel reflects the current hover, selection and content.
    dialog_->PaintWindow();
    return dialog_->BackBuffer().Pixel(x, y);
}

}  // namespace list_test

/*
 * Adapts a grouped list control to ISingerGroupView. Each group gets a title entry and each singer
 * an item, and their texts go into controls found in those entries by name. AddSinger returns the
 * list's row number for the new item, and the handler later finds that number in click names; -1
 * or a negative group means the list refused the item.
 */
#include "pages/CSingerGroupView.h"

#include "pages/CBaseHandler.h"
#include "ui/controls/CxSkinGroupListCtrl.h"

CSingerGroupView::CSingerGroupView(CxSkinGroupListCtrl& list, CBaseHandler& handler)
    : list_(list), handler_(handler) {}

void CSingerGroupView::Clear() {
    list_.DeleteAllItems();
}

// An entry without the named control is skipped without a message.
void CSingerGroupView::SetText(int entry, const std::wstring& control, const std::wstring& text) {
    if (CxSkinCtrl* found = list_.FindItemControl(entry, control)) {
        found->SetText(text);
        found->Invalidate(false);
    }
}

int CSingerGroupView::AddGroup(const std::wstring& title) {
    const int group = list_.AddGroup();
    if (group >= 0) {
        // The title text goes on the group's title entry, found from the group index.
        SetText(list_.TitleIndex(group), kTitleText, title);
    }
    return group;
}

int CSingerGroupView::AddSinger(int group, const std::wstring& singer) {
    const int place = list_.AddGroupItem(group);
    if (place < 0) {
        return -1;
    }
    const int entry = list_.EntryOf(group, place);
    if (CxSkinListCtrlItem* item = list_.GetItem(entry)) {
        // Built after the page's document: its button is the page's to hear.
        handler_.ConnectControls(*item);
    }
    SetText(entry, kSingerText, singer);
    return list_.RowNumberOf(entry);
}

void CSingerGroupView::ScrollToGroup(int group) {
    // -1 means the very start of the list.
    if (group < 0) {
        list_.ScrollTo(0);
    } else {
        list_.ScrollToGroup(group);
    }
}

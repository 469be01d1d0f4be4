#pragma once
// A template list whose items come in groups, each headed by a title
// built from its own template ("TitleStyle"). Groups follow one another
// down the list, GroupOffsetY apart; a group's title sits at the left
// margin and its items flow below it in as many columns as fit, indented
// by GroupOffsetX. Items take their size from what their template built,
// and one scroll-bar line is one item height. Titles are neither selected
// nor hovered; an item clicked, or selected when Enter is pressed, is
// reported with its group and its place in the group.
//
// Titles are named like rows: the first keeps its template names, group g
// appends "_g"; items append the number of items built before them.
#include <string>
#include <vector>

#include "ui/controls/CxSkinListCtrl2.h"

class IxSkinGroupListCtrlListener;

class CxSkinGroupListCtrl : public CxSkinListCtrl2 {
  public:
    static constexpr int kDefaultTitleHeight = 20;

    // "TitleStyle", "Item.GroupOffsetX", "Item.GroupOffsetY",
    // "GroupItemMaxCount", and the template list's own properties.
    int SetProperty(const std::wstring& name, const std::wstring& value) override;
    const std::wstring& TitleStyle() const { return titleStyle_; }
    int GroupItemMaxCount() const { return groupMax_; }

    // A new group at the end, headed by a title; its index, or -1 when the
    // title template cannot be built.
    int AddGroup();
    // A new item at the end of group; its place in the group, or -1 when
    // the group does not exist, is full, or the template cannot be built.
    int AddGroupItem(int group);
    // Adds to the last group (a first group is made when there is none);
    // the item's index among all entries, or -1.
    int AddItem(bool atEnd) override;
    // An item as the template list deletes it; a title takes its group's
    // items with it.
    int DeleteItem(int index) override;
    // Deletes the group's title and items; the number of groups left, or
    // -1 when group is out of range.
    int DeleteGroup(int group);
    void DeleteAllItems() override;

    int GetGroupCount() const { return static_cast<int>(groups_.size()); }
    int GetGroupItemCount(int group) const;
    // The entry index of group's title, or of its item; -1 when missing.
    int TitleIndex(int group) const;
    int EntryOf(int group, int item) const;
    // The group and the place in it of entry k (item -1 for a title).
    bool GroupOf(int k, int& group, int& item) const;
    // The first group whose title (or a control in it) shows text; -1
    // when none does. Pages find the group of an index letter so.
    int FindGroup(const std::wstring& text) const;
    // Scrolls so that the group's title is at the top (as far as the
    // content allows).
    void ScrollToGroup(int group);

    void SetGroupListener(IxSkinGroupListCtrlListener* listener) { groupListener_ = listener; }

  protected:
    platform::Rect EntryRect(int k) const override;
    int ContentHeight() const override;
    void ActiveRange(int s, int& first, int& end) const override;
    int Neighbour(int k, std::uint32_t key) const override;
    bool IsSelectable(int k) const override;
    int LineStep() const override;
    void OnEntryInserted(int k) override;
    void OnEntryRemoved(int k) override;
    void OnEntriesCleared() override;
    void Activate(int k, bool clicked) override;

  private:
    struct Entry {
        int group = 0;
        int item = -1;  // -1: the group's title
        platform::Rect rect;
    };
    struct Group {
        int title = 0;  // entry index of the title
        int count = 0;
    };

    // Where entry k goes, given the entries before it.
    platform::Rect PlaceEntry(int k) const;
    int GroupColumns() const;
    // Groups and places worked out again from the entries, then every rect.
    void Reindex();
    // The selectable entry in the row above (step -1) or below (+1) k
    // nearest to k's column; k when there is none.
    int RowNeighbour(int k, int step) const;

    std::wstring titleStyle_;
    int groupOffsetX_ = 0, groupOffsetY_ = 0;
    int groupMax_ = 0;
    std::vector<Entry> layout_;
    std::vector<Group> groups_;
    // What the entry being built is.
    Entry pending_;
    int itemsBuilt_ = 0;
    IxSkinGroupListCtrlListener* groupListener_ = nullptr;
};

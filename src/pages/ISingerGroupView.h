#pragma once
// The grouped list of a singer page ("GroupSingers"), as the page sees it:
// groups headed by an index letter, one item per singer. The page's own
// grouped list stands behind it in the program; tests put a recorder in
// its place. User-interface thread only.
#include <string>

class ISingerGroupView {
  public:
    virtual ~ISingerGroupView() = default;
    virtual void Clear() = 0;
    // A group at the end headed by title; its index, or -1.
    virtual int AddGroup(const std::wstring& title) = 0;
    // A singer at the end of group; the number its item's controls carry
    // (the name suffix), or -1.
    virtual int AddSinger(int group, const std::wstring& singer) = 0;
    // Scrolls so that group is at the top; -1: the start of the list.
    virtual void ScrollToGroup(int group) = 0;
};

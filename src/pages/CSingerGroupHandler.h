#pragma once
// "SingerGroup": the singers of the chosen category, grouped under the
// upper-cased first letter of their index text (a space when it is
// empty), the groups in the order of the index texts compared without
// regard to case. Clicking a singer opens "SingerSongList" with that
// singer's songs in the main area.
#include <memory>
#include <string>
#include <vector>

#include "pages/CSongHandler.h"
#include "pages/ISingerGroupView.h"
#include "ui/controls/IxSkinGroupListCtrlListener.h"

class CSingerGroupHandler : public CSongHandler, public IxSkinGroupListCtrlListener {
  public:
    static constexpr const wchar_t* kName = L"SingerGroup";
    static constexpr const wchar_t* kGroupList = L"GroupSingers";

    struct Group {
        std::wstring letter;
        std::vector<std::wstring> singers;
    };
    // The groups of entries: a stable sort by index text without regard
    // to case, then one group per first letter.
    static std::vector<Group> GroupSingers(std::vector<CSongTypeEntry> entries);

    CSingerGroupHandler() : CSongHandler(kName, L"ml_Singer_Prompt", true) {}

    void SetGroupView(std::unique_ptr<ISingerGroupView> view);
    ISingerGroupView* GroupView() const { return groupView_.get(); }
    const std::vector<Group>& Groups() const { return groups_; }
    // The list stays as it is when the singer list's index buttons show
    // this page again.
    void Refresh() override {}
    void OnClick(const std::wstring& name) override;
    using CSongHandler::OnLoaded;
    void OnLoaded() override;
    void OnGroupItemActivated(const std::wstring& name, int group, int item) override;
    // Scrolls to the group of an index letter; "#" or an empty index: the
    // start. Kept for later when the list is still loading.
    void ScrollToIndex(const std::wstring& index);

  protected:
    PageRequest MakeRequest() const override;
    void ShowReceived(const Received& received) override;
    int ItemCount() const override;

  private:
    void OpenSinger(const std::wstring& singer);
    void ApplyScroll();

    std::unique_ptr<ISingerGroupView> groupView_;
    std::vector<Group> groups_;
    // Singer by item number.
    std::vector<std::pair<int, std::wstring>> items_;
    std::wstring pendingIndex_;
};

#pragma once
// A singer page's grouped list "GroupSingers" behind ISingerGroupView:
// titles and singer items built from the list's templates, the singers'
// buttons reporting to the page's handler.
#include "pages/ISingerGroupView.h"

class CBaseHandler;
class CxSkinGroupListCtrl;

class CSingerGroupView : public ISingerGroupView {
  public:
    static constexpr const wchar_t* kTitleText = L"group_singer";
    static constexpr const wchar_t* kSingerText = L"singer";

    CSingerGroupView(CxSkinGroupListCtrl& list, CBaseHandler& handler);

    void Clear() override;
    int AddGroup(const std::wstring& title) override;
    int AddSinger(int group, const std::wstring& singer) override;
    void ScrollToGroup(int group) override;

  private:
    void SetText(int entry, const std::wstring& control, const std::wstring& text);

    CxSkinGroupListCtrl& list_;
    CBaseHandler& handler_;
};

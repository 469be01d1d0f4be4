#pragma once
// A song page's list control "ResourceList" behind ISongListView: rows
// built from the list's item template, their buttons reporting to the
// page's handler.
#include "pages/ISongListView.h"

class CBaseHandler;
class CxSkinCtrl;
class CxSkinListCtrl2;

class CSongListView : public ISongListView {
  public:
    // handler hears the rows' buttons.
    CSongListView(CxSkinListCtrl2& list, CBaseHandler& handler);

    int PageSize() override;
    int AddRow(bool atEnd) override;
    bool DeleteRow(int row) override;
    void Clear() override;
    int RowCount() override;
    void SetText(int row, const std::wstring& control, const std::wstring& text) override;
    void SetVisible(int row, const std::wstring& control, bool visible) override;
    void SetPicture(int row, const std::wstring& control, const std::wstring& path) override;
    void SetLoading(bool loading) override;
    platform::Rect ScreenRect() override;

  private:
    CxSkinCtrl* Control(int row, const std::wstring& control);

    CxSkinListCtrl2& list_;
    CBaseHandler& handler_;
};

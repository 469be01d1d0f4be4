#pragma once
// "SingerList": the chosen singer category's label "SingerType", its index
// buttons ("IndexAll": every song of the category; "Index#": the singers
// from the start; "IndexA".."IndexZ": the singers from that letter) and a
// navigation area showing "SingerGroup" first.
#include <string>

#include "pages/CBaseHandler.h"

class CSingerListHandler : public CBaseHandler {
  public:
    static constexpr const wchar_t* kName = L"SingerList";
    static constexpr const wchar_t* kIndexPrefix = L"Index";

    CSingerListHandler() : CBaseHandler(kName) {}

    std::wstring GetDefaultPage() override { return L"SingerGroup"; }
    using CBaseHandler::OnLoaded;
    void OnLoaded() override;
    void OnClick(const std::wstring& name) override;

  private:
    void ShowIndex(const std::wstring& index);
};

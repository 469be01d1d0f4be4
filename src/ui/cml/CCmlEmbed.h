#pragma once
// "Embed": asks the page handler of the window it stands in to place
// another page in a rectangle. It creates no control; without a handler
// nothing is placed.
#include <string>

#include "ui/cml/CCmlObject.h"

class CCmlEmbed : public CCmlObject {
  public:
    explicit CCmlEmbed(CCmlContext& context);

    int Commit() override;
    // Nothing to make: the page comes from the handler.
    void CreateControl() override {}
    std::wstring GetTypeName() override { return L"Embed"; }

  protected:
    bool AcceptsAttributes() const override { return true; }
    // Only the embed's own table.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;

  private:
    std::wstring name_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
};

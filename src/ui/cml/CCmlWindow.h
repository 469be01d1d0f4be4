#pragma once
// "Window": the root of a document built into an existing skinned dialog;
// its attributes go to the dialog (name and page handler, title,
// background, transparency, size, corners). It creates no control.
#include "ui/cml/CCmlObject.h"

class CxSkinDialog;

class CCmlWindow : public CCmlObject {
  public:
    CCmlWindow(CCmlContext& context, CxSkinDialog& dialog);

    // The dialog applies its size and corner shape, then the page handler
    // hears that the document is built.
    void NotifyLoaded() override;
    // The wrapped dialog exists already.
    int Commit() override { return 1; }

    CxSkinDialog& Dialog() const { return dialog_; }

  protected:
    // Only the window's own table.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;

  private:
    CxSkinDialog& dialog_;
};

#pragma once
// "ComboBox": a combo box with a label or an edit area, a drop button and a
// drop-down list. Its items come from "ComboBoxItem" children.
//
// The drop button is made when the box's window is created, so its
// pictures are kept and handed to it at Commit. Properties of the label and
// edit geometry, of the list's rows and of its scroll bar are read and
// reported as having no effect: the box lays out and draws those parts
// itself.
#include <array>
#include <string>

#include "ui/cml/CCmlObject.h"

class CxSkinComboBox;

class CCmlComboBox : public CCmlObject {
  public:
    // Drop-button pictures, in the order normal, over, selected, disabled.
    enum DropPicture { kDropNormal, kDropOver, kDropSelected, kDropDisabled, kDropPictures };

    using CCmlObject::CCmlObject;

    // Creates the box's window, then dresses its drop button.
    int Commit() override;

    std::wstring& DropButtonPicture(DropPicture which) { return dropPictures_[which]; }
    // The combo box, or null when it could not be made.
    CxSkinComboBox* Box() const;

  protected:
    // The common table, then the combo box's.
    CmlOutcome Apply(const std::wstring& name, const std::wstring& value) override;
    std::unique_ptr<CxSkinCtrl> MakeControl() override;

  private:
    std::array<std::wstring, kDropPictures> dropPictures_;
};

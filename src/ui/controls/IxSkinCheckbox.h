#pragma once
// The check box's own operations.
class IxSkinCheckbox {
  public:
    virtual ~IxSkinCheckbox() = default;
    // When on (the default), a click toggles the checked state before the
    // click is reported.
    virtual void SetAutoCheck(bool autoCheck) = 0;
    virtual bool GetAutoCheck() = 0;
};

#pragma once
// The repeat button adds nothing to the button's operations; it has an
// interface of its own so that the markup layer can tell it apart.
class IxSkinRepeatButton {
  public:
    virtual ~IxSkinRepeatButton() = default;
    virtual bool IsRepeating() = 0;
};

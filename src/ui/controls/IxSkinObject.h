#pragma once
// What every control and skinned window shows to the markup layer.
#include <string>

#include "platform/ui/UiTypes.h"

class IxSkinObject {
  public:
    virtual ~IxSkinObject() = default;
    // Creates the element in its parent (a dialog applies its size and
    // shape instead); nonzero on success.
    virtual int Create() = 0;
    // "control" for controls, "Dialog" for skinned dialogs.
    virtual std::wstring GetTypeName() = 0;
    virtual void SetId(int id) = 0;
    virtual void SetParent(IxSkinObject* parent) = 0;
    // Top-left in the parent; (0, 0) without a control.
    virtual platform::Point GetOrigin() = 0;
};

#pragma once
// One element of a markup document while the document is built: it turns
// the element's attributes into property calls on one control and creates
// that control. Element objects live only while their document is built;
// the controls stay, owned by their windows.
#include <string>

class IxSkinObject;

struct CmlSize {
    int width = 0;
    int height = 0;
};

class ICmlObject {
  public:
    // Nonzero when the attribute was understood; empty values and objects
    // without a control give 0.
    virtual int SetAttribute(const std::wstring& name, const std::wstring& value) = 0;
    // After the element's attributes and before its children: creates the
    // control's window (items add themselves to their parent's control).
    virtual int Commit() = 0;
    // Once, on the root, after the whole document was built.
    virtual void NotifyLoaded() = 0;
    virtual std::wstring GetTypeName() = 0;
    virtual void SetId(int id) = 0;
    // Records parent, joins its children and makes its control the parent
    // of this object's control.
    virtual void SetParent(ICmlObject* parent) = 0;
    virtual IxSkinObject* GetControl() = 0;
    virtual ICmlObject* GetParent() = 0;
    virtual CmlSize GetSize() = 0;
    // Leaves the parent, releases the children last first and frees the
    // object; the control is not destroyed.
    virtual void Release() = 0;
    // Makes the control object (not yet its window); once, right after
    // construction.
    virtual void CreateControl() = 0;

  protected:
    virtual ~ICmlObject() = default;
};

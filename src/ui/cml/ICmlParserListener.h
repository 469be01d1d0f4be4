#pragma once
// What the parser drives while it builds a document: the controller makes
// the element objects and hears every attribute, commit and completion.
#include <string>

class ICmlObject;
class IXmlObject;

class ICmlParserListener {
  public:
    virtual ~ICmlParserListener() = default;
    // The element object for name under parent, or null (skip the subtree).
    virtual ICmlObject* CreateElement(const std::wstring& name, ICmlObject* parent) = 0;
    virtual int SetAttribute(ICmlObject* object, const std::wstring& name,
                             const std::wstring& value) = 0;
    virtual int Commit(ICmlObject* object) = 0;
    // The whole document is built under root.
    virtual void Complete(ICmlObject* root) = 0;
    // A node of a dictionary document.
    virtual IXmlObject* CreateResourceObject(const std::wstring& name) = 0;
};

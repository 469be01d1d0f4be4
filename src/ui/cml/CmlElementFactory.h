#pragma once
// The one table from element names to element classes (names compared
// exactly).
#include <string>

class CCmlContext;
class CCmlObject;

namespace cml {

// The new element object (its control made), or null for a name outside
// the table and for "Window", which only wraps the dialog given to
// LoadWindow: either way the element and its subtree are skipped.
CCmlObject* CreateElement(const std::wstring& name, CCmlContext& context);

}  // namespace cml

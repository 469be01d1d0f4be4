#pragma once
// The handler registry: a record of a handler name and the function that
// makes the handler, and the process-wide map of them. Handlers register
// from RegisterHandlers, called once at start-up (a registration object
// in a static library would be dropped by the linker when nothing else
// refers to its file).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDynamicObject;

class CDynamicClass {
  public:
    using Factory = std::function<std::unique_ptr<CDynamicObject>()>;

    CDynamicClass(std::wstring name, Factory factory);

    const std::wstring& Name() const { return name_; }
    std::unique_ptr<CDynamicObject> CreateObject() const;

    // ---- the registry (user-interface thread) ----
    // False (nothing changes) for an empty name, a missing factory or a
    // name registered before: a name registers only once.
    static bool Register(const std::wstring& name, Factory factory);
    static const CDynamicClass* Find(const std::wstring& name);
    // The new handler registered under name, or null.
    static std::unique_ptr<CDynamicObject> Create(const std::wstring& name);
    static std::vector<std::wstring> RegisteredNames();
    // Removes name (tests and tools that install handlers of their own).
    static void Unregister(const std::wstring& name);

  private:
    static std::map<std::wstring, CDynamicClass>& Registry();

    std::wstring name_;
    Factory factory_;
};

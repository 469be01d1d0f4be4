/*
 * Implements the name-to-factory registry. Register stores one record per name in a map created on
 * first use. Find and Create look a name up, and Create returns a new object from the record's
 * factory, or null. RegisteredNames lists the names in the map's sorted order.
 */
#include "pages/CDynamicClass.h"

#include "pages/CDynamicObject.h"

CDynamicClass::CDynamicClass(std::wstring name, Factory factory)
    : name_(std::move(name)), factory_(std::move(factory)) {}

std::unique_ptr<CDynamicObject> CDynamicClass::CreateObject() const {
    // A record holding an empty factory makes nothing instead of calling an empty std::function,
    // which would throw.
    return factory_ ? factory_() : nullptr;
}

std::map<std::wstring, CDynamicClass>& CDynamicClass::Registry() {
    // Made on first use, so registering never depends on the order in
    // which static objects of different files are initialised.
    static std::map<std::wstring, CDynamicClass> registry;
    return registry;
}

bool CDynamicClass::Register(const std::wstring& name, Factory factory) {
    if (name.empty() || !factory) {
        return false;
    }
    // try_emplace does not touch the arguments when the key exists, so a rejected second
    // registration keeps the first factory and does not consume the one passed in.
    return Registry().try_emplace(name, name, std::move(factory)).second;
}

const CDynamicClass* CDynamicClass::Find(const std::wstring& name) {
    const auto entry = Registry().find(name);
    return entry == Registry().end() ? nullptr : &entry->second;
}

std::unique_ptr<CDynamicObject> CDynamicClass::Create(const std::wstring& name) {
    const CDynamicClass* record = Find(name);
    return record ? record->CreateObject() : nullptr;
}

std::vector<std::wstring> CDynamicClass::RegisteredNames() {
    std::vector<std::wstring> names;
    for (const auto& [name, record] : Registry()) {
        names.push_back(name);
    }
    return names;
}

void CDynamicClass::Unregister(const std::wstring& name) {
    Registry().erase(name);
}

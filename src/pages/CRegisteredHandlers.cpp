/*
 * Builds a handler by name by passing the name to CDynamicClass::Create.
 */
#include "pages/CRegisteredHandlers.h"

#include "pages/CDynamicClass.h"
#include "pages/CDynamicObject.h"

std::unique_ptr<IEventListener> CRegisteredHandlers::CreateHandler(const std::wstring& name) {
    return CDynamicClass::Create(name);
}

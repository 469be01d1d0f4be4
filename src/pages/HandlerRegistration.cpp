#include "pages/HandlerRegistration.h"

#include "pages/CDynamicClass.h"

namespace pages {

void RegisterHandlers() {
    // One line per handler class, as each lands:
    //   CDynamicClass::Register(L"MainWindow", [] { return std::make_unique<CMainHandler>(); });
}

}  // namespace pages

#include "pages/HandlerRegistration.h"

#include "pages/CDynamicClass.h"
#include "pages/CMainHandler.h"
#include "pages/CSongListHandler.h"

namespace pages {

void RegisterHandlers() {
    // One line per handler class, as each lands.
    CDynamicClass::Register(CMainHandler::kName, [] { return std::make_unique<CMainHandler>(); });
    CDynamicClass::Register(CSongListHandler::kName,
                            [] { return std::make_unique<CSongListHandler>(); });
}

}  // namespace pages

#include "pages/HandlerRegistration.h"

#include "pages/CDynamicClass.h"
#include "pages/CMainHandler.h"
#include "pages/CMessageBoxHandler.h"
#include "pages/CSongListHandler.h"

namespace pages {

void RegisterHandlers() {
    // One line per handler class.
    CDynamicClass::Register(CMainHandler::kName, [] { return std::make_unique<CMainHandler>(); });
    CDynamicClass::Register(CSongListHandler::kName,
                            [] { return std::make_unique<CSongListHandler>(); });
    CDynamicClass::Register(CMessageBoxHandler::kName,
                            [] { return std::make_unique<CMessageBoxHandler>(); });
}

}  // namespace pages

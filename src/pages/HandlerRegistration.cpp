/*
 * Registers every page-handler class with CDynamicClass under its handler name, each with a
 * factory that creates a new instance, so documents can create handlers by name. The song pages go
 * through a template helper; the main, song-list, message-box, about and version-update handlers
 * are registered inline.
 */
#include "pages/HandlerRegistration.h"

#include "pages/CAboutHandler.h"
#include "pages/CDynamicClass.h"
#include "pages/CMainHandler.h"
#include "pages/CMessageBoxHandler.h"
#include "pages/CMyDownloadHandler.h"
#include "pages/CMyKTVHandler.h"
#include "pages/CNewestHandler.h"
#include "pages/CRankingHandler.h"
#include "pages/CSingerAllHandler.h"
#include "pages/CSingerGroupHandler.h"
#include "pages/CSingerHandler.h"
#include "pages/CSingerListHandler.h"
#include "pages/CSingerSongHandler.h"
#include "pages/CSongListHandler.h"
#include "pages/CVersionUpdateHandler.h"

namespace pages {

namespace {
// Handler must have a static kName and a default constructor.
template <class Handler>
void RegisterPage() {
    CDynamicClass::Register(Handler::kName, [] { return std::make_unique<Handler>(); });
}

// Registers the nine song page handlers in a single group.
void RegisterSongPages() {
    RegisterPage<CNewestHandler>();
    RegisterPage<CRankingHandler>();
    RegisterPage<CSingerHandler>();
    RegisterPage<CSingerListHandler>();
    RegisterPage<CSingerGroupHandler>();
    RegisterPage<CSingerAllHandler>();
    RegisterPage<CSingerSongHandler>();
    RegisterPage<CMyDownloadHandler>();
    RegisterPage<CMyKTVHandler>();
}
}  // namespace

// Must run before any document names one of these handlers, or it cannot be created by that name.
void RegisterHandlers() {
    // One line per handler class.
    CDynamicClass::Register(CMainHandler::kName, [] { return std::make_unique<CMainHandler>(); });
    CDynamicClass::Register(CSongListHandler::kName,
                            [] { return std::make_unique<CSongListHandler>(); });
    CDynamicClass::Register(CMessageBoxHandler::kName,
                            [] { return std::make_unique<CMessageBoxHandler>(); });
    RegisterSongPages();
    CDynamicClass::Register(CAboutHandler::kName, [] { return std::make_unique<CAboutHandler>(); });
    CDynamicClass::Register(CVersionUpdateHandler::kName,
                            [] { return std::make_unique<CVersionUpdateHandler>(); });
}

}  // namespace pages

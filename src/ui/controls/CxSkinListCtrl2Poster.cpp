/*
 * Queues each change on the loop with a copy of a shared slot holding the list pointer; the task
 * runs the change on the list only if that slot still holds a non-null pointer when it runs.
 */
#include "ui/controls/CxSkinListCtrl2Poster.h"

#include "platform/ui/UiLoop.h"
#include "ui/controls/CxSkinListCtrl2.h"

CxSkinListCtrl2Poster::CxSkinListCtrl2Poster(platform::UiLoop& loop, CxSkinListCtrl2& list)
    : loop_(loop), alive_(list.Liveness()) {}

void CxSkinListCtrl2Poster::Post(std::function<void(CxSkinListCtrl2& list)> change) const {
    loop_.PostTask([alive = alive_, change = std::move(change)] {
        if (CxSkinListCtrl2* list = *alive) {
            change(*list);
        }
    });
}

#include "pages/CDynamicObject.h"

void CDynamicObject::Attach(IxSkinObject* root) {
    root_ = root;
    loadedOwed_ = true;
}

void CDynamicObject::GiveLoaded() {
    // The markup layer's notification and the dialog's initialisation both
    // report the same build; the handler starts page loads and consumes
    // one-shot overrides here, so only the first report counts.
    if (!loadedOwed_) {
        return;
    }
    loadedOwed_ = false;
    ++loadedCount_;
    OnContentLoaded();
}

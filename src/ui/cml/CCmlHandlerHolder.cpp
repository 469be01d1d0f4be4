/*
 * Ties a page handler's lifetime to a window by making it the payload of a hidden child element.
 * Attach removes any earlier holder before adding the new one, and Find returns the first holder's
 * handler among the window's direct children.
 */
#include "ui/cml/CCmlHandlerHolder.h"

CCmlHandlerHolder::CCmlHandlerHolder(std::unique_ptr<IEventListener> handler)
    : handler_(std::move(handler)) {
    // The holder stays hidden, so it never shows among the window's children.
    SetVisible(false);
}

CCmlHandlerHolder::~CCmlHandlerHolder() = default;

IEventListener* CCmlHandlerHolder::Attach(CLayerWnd& window,
                                          std::unique_ptr<IEventListener> handler) {
    // The loop runs over a copy, because destroying a child changes the window's list of children.
    for (CLayerWnd* child : std::vector<CLayerWnd*>(window.Children())) {
        if (dynamic_cast<CCmlHandlerHolder*>(child)) {
            CLayerWnd::DestroyElement(child);
        }
    }
    auto* holder = new CCmlHandlerHolder(std::move(handler));
    holder->Create({0, 0, 0, 0}, &window, 0);
    // If creation did not put the holder under the window, it is deleted along with its handler,
    // and null is returned.
    if (holder->Parent() != &window) {
        delete holder;
        return nullptr;
    }
    return holder->Handler();
}

IEventListener* CCmlHandlerHolder::Find(const CLayerWnd& window) {
    // Only direct children are searched.
    for (CLayerWnd* child : window.Children()) {
        if (auto* holder = dynamic_cast<CCmlHandlerHolder*>(child)) {
            return holder->Handler();
        }
    }
    return nullptr;
}

#pragma once
// Where the markup layer gets the page handler a document names: the
// program's handler registry, installed when the controller is made.
#include <memory>
#include <string>

#include "ui/cml/IEventListener.h"

class ICmlHandlerFactory {
  public:
    virtual ~ICmlHandlerFactory() = default;
    // Null when no handler is registered under name.
    virtual std::unique_ptr<IEventListener> CreateHandler(const std::wstring& name) = 0;
};

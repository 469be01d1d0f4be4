#pragma once
// The handler registry as the markup layer asks it: the handler a
// document names, made by its CDynamicClass.
#include "ui/cml/ICmlHandlerFactory.h"

class CRegisteredHandlers : public ICmlHandlerFactory {
  public:
    std::unique_ptr<IEventListener> CreateHandler(const std::wstring& name) override;
};

#pragma once
// Keeps the page handler a document named alive as long as the window it
// was attached to: a hidden, empty element among the window's children, so
// the handler goes when the window's element tree goes.
#include <memory>

#include "ui/cml/IEventListener.h"
#include "ui/controls/CLayerWnd.h"

class CCmlHandlerHolder : public CLayerWnd {
  public:
    explicit CCmlHandlerHolder(std::unique_ptr<IEventListener> handler);
    ~CCmlHandlerHolder() override;

    IEventListener* Handler() const { return handler_.get(); }

    // Puts handler under window, replacing a handler attached before.
    static IEventListener* Attach(CLayerWnd& window, std::unique_ptr<IEventListener> handler);
    // The handler attached to window itself, or null.
    static IEventListener* Find(const CLayerWnd& window);

    bool HitTest(int, int) const override { return false; }
    bool IsContainer() const override { return false; }
    void Draw(platform::Graphics&, const platform::Rect*) override {}

  private:
    std::unique_ptr<IEventListener> handler_;
};

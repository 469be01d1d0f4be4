#pragma once
// What the main window's page handler does for the window: the window tells
// it when it comes back (a later start of the program, or the desktop's
// activation after hiding), and the handler minimises and closes it.
class IMainHandler {
  public:
    virtual ~IMainHandler() = default;
    // The window is being restored.
    virtual void Restore() = 0;
    // Asks the window to minimise itself.
    virtual void Minimize() = 0;
    // Closes the window: hidden when the tray setting is on, else the
    // program exits.
    virtual void Close() = 0;
};

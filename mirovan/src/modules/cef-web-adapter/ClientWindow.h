#pragma once
// The window the user sees, as the client's own pages' bridge asks for it (the screen a join's
// high resolution hint is about). The views that make a bridge hand it one. Main thread only.
class QWidget;

class ClientWindow
{
public:
    virtual ~ClientWindow() = default;
    // The main window, or the start page while the main window is hidden and the start page is
    // shown; null without a main window.
    virtual QWidget *shownWindow() const = 0;
};

#pragma once
// The two-step close of a window that holds a browser view: the first close of the window asks
// the view to close its browser and is refused; the view's closeWindow() closes the window
// again once the browser has agreed, and that close goes through. A view without a browser
// holds nothing up.
#include "modules/cef-web-view/CefWebView.h"

#include <QCloseEvent>

// True when the window may close now; otherwise the event has been ignored.
inline bool closeBrowserFirst(CefWebView *view, QCloseEvent *event)
{
    if (!view)
        return true;
    const bool closing = view->isClosing();
    view->close();
    if (closing || !view->browser())
        return true;
    event->ignore();
    return false;
}

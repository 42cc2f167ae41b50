#pragma once
// The windows made before the start page's first paint are plain raster windows. Qt's X11 plugin
// starts GL (GLX and the driver: most of the time to the first paint) at the first window that
// can take GL content, which every widget window can by default; the first windows need none.
// The phase ends once the page has painted, before the browser starts: the windows made from
// then on can take GL content again, and a web view in a window of the phase gets a native
// window of its own (`hostGlContent`).
#include <functional>

class QWidget;

class RasterFirstWindows
{
public:
    // Before the application object. `beforeGl` runs when the phase ends, before any GL window.
    static void begin(std::function<void()> beforeGl);
    // Once; later calls do nothing.
    static void end();
    // Gives `widget`, which has no native window of its own yet, one when the window it is in
    // was made in the phase, so that GL content in it is shown; true when it did. Call after
    // the phase.
    static bool hostGlContent(QWidget *widget);
};

#pragma once
// Draws each picture the engine renders for a native window into the Qt widget of that window, on
// the GUI thread, as a vendor SDK would paint its video into the handle it was given. Only the
// latest picture of a window waits for the GUI thread; nothing happens without a QApplication.
#include "media/engine/MediaEngine.h"

#include <QImage>

namespace mediaengine {

// Called on the engine's thread with the picture just rendered for the window.
void paintIntoWindow(WindowId window, const QImage &image);

} // namespace mediaengine

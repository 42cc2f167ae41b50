#pragma once
// What the windows that show one web page share: the retry on the next line of the page's host
// key, and the page's request to centre its window.
#include <QString>

class QWidget;

namespace webpagewindow {

// The URL with the host key's current base address replaced by the one of its next line (the
// key is switched); the URL itself when the key is empty or its address is not in the URL.
QString nextLineUrl(const QString &url, const QString &hostKey);

// "screen": over the main window, on its screen; "content": over the classroom's content (the
// main window itself outside a class, when content is null); other types do nothing, and so
// does a missing main window. The caller hands both in, as this folder is built below them.
void centre(QWidget *window, QWidget *mainWindow, QWidget *content, const QString &type);

} // namespace webpagewindow

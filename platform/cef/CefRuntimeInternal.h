#pragma once
// What the layer's browsers share inside the process: the profile, the render application
// script, the layer threads and the live browsers by token.
#include "cef/CefApp.h"
#include "cef/CefClient.h"

#include <QString>
#include <QStringList>

class QWebEngineProfile;
class QThread;

namespace cefinternal {
class QtBrowser;

bool initialized();
QWebEngineProfile *profile();
// The render application's script text (empty when the resource is missing).
QString renderScript();
QStringList allowListOrigins();
// The cleaned absolute folder of a local file, ending in "/".
QString folderOf(const QString &path);
QThread *thread(cef_thread_id_t id);

void addBrowser(QtBrowser *browser);
void removeBrowser(QtBrowser *browser);
QtBrowser *browserByToken(const QString &token);

// "scheme://host[:port]" of a URL, "null" for URLs without one (data:, about:).
QString originOf(const QString &url);
} // namespace cefinternal

#pragma once
// What the layer's browsers share inside the process: the render application script, the
// allowed origins, the scheme handler factories and the layer threads.
#include "cef/CefApp.h"
#include "cef/CefClient.h"
#include "cef/CefResource.h"

#include <QString>
#include <QStringList>
#include <functional>

class QThread;

namespace cefinternal {

bool initialized();
// The render application's script text (empty when the resource is missing).
QString renderScript();
QStringList allowListOrigins();
// The cleaned absolute folder of a local file, ending in "/".
QString folderOf(const QString &path);
QThread *thread(cef_thread_id_t id);
// Queues work on one of the layer's threads (dropped when that thread is gone).
void runOn(cef_thread_id_t id, std::function<void()> work);
// The factory registered for a scheme and host, null when there is none.
CefRefPtr<CefSchemeHandlerFactory> schemeHandlerFactory(const QString &scheme, const QString &host);

// "scheme://host[:port]" of a URL, "null" for URLs without one (data:, about:).
QString originOf(const QString &url);
} // namespace cefinternal

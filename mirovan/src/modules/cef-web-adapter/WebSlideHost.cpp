/*
 * Holds the one host pointer the adapters reach through webSlideHost(), with do-nothing defaults
 * behind it, so callers always get a usable reference.
 */
#include "modules/cef-web-adapter/WebSlideHost.h"

#include <atomic>

namespace {

// Constant-initialized, so a host may be set while other statics are still being built.
std::atomic<WebSlideHost *> g_host{nullptr};

} // namespace

bool WebSlideHost::hasClassBoard() const
{
    return false;
}

QSharedPointer<VirovovuRoom> WebSlideHost::classBoardRoom() const
{
    return QSharedPointer<VirovovuRoom>();
}

void WebSlideHost::docOpeningEnded() {}

QWidget *WebSlideHost::createStudentPageBar(const QString &, SlideAdapter *, QWidget *)
{
    return nullptr;
}

void WebSlideHost::showPageBar(QWidget *) {}

void WebSlideHost::hidePageBar(QWidget *) {}

WebSlideHost &webSlideHost()
{
    WebSlideHost *host = g_host.load(std::memory_order_acquire);
    if (host)
        return *host;
    static WebSlideHost noClient;
    return noClient;
}

// The host is not owned here and must outlive its use; null brings back the defaults. Release
// pairs with the acquire in webSlideHost().
void setWebSlideHost(WebSlideHost *host)
{
    g_host.store(host, std::memory_order_release);
}

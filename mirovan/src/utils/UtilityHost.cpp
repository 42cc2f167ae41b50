#include "utils/UtilityHost.h"

#include <atomic>

namespace {

std::atomic<UtilityHost *> g_host{nullptr};

} // namespace

QString UtilityHost::serviceUrl(const QString &) const
{
    return QString();
}

QString UtilityHost::alternateServiceUrl(const QString &) const
{
    return QString();
}

void UtilityHost::changeServiceLine(const QString &) {}

UtilityHost::SessionFacts UtilityHost::sessionFacts() const
{
    return SessionFacts();
}

bool UtilityHost::currentClassIsExperienceLesson() const
{
    return false;
}

void UtilityHost::reportKeyTip(const QString &, const QString &, const QString &, const QString &) {}

void UtilityHost::reportUploadTip(const QString &) {}

void UtilityHost::announceAbnormalLog(const QString &) {}

void UtilityHost::announcePopWindow(QWidget *, bool) {}

void UtilityHost::connectUploadNotices(OpenFileDialogHookManager *) {}

UtilityHost &utilityHost()
{
    UtilityHost *host = g_host.load(std::memory_order_acquire);
    if (host)
        return *host;
    static UtilityHost noClient;
    return noClient;
}

void setUtilityHost(UtilityHost *host)
{
    g_host.store(host, std::memory_order_release);
}

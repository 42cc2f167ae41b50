/*
 * Supplies the answers the adapters get while no client has handed down its host, and holds the
 * pointer through which they reach that host. Each default reports nothing (false, zero, an empty
 * string or null), and the notifications do nothing. adapterHost can therefore be called before
 * setAdapterHost, and callers need no null check.
 */
#include "adapter/AdapterHost.h"

#include <atomic>

namespace {

// Not owned: a registered host must live for as long as it is registered. Storing null brings the
// base back.
std::atomic<AdapterHost *> g_host{nullptr};

} // namespace

bool AdapterHost::hasClassControl() const
{
    return false;
}

QString AdapterHost::cameraStreamId() const
{
    return QString();
}

QString AdapterHost::screenStreamId() const
{
    return QString();
}

QString AdapterHost::mixScreenStreamName() const
{
    return QString();
}

QString AdapterHost::mixCameraStreamName() const
{
    return QString();
}

int AdapterHost::cameraRotation() const
{
    return 0;
}

bool AdapterHost::isStreamTalking() const
{
    return false;
}

bool AdapterHost::hasDeviceControl() const
{
    return false;
}

bool AdapterHost::isAudioMuted(const QString &) const
{
    return false;
}

bool AdapterHost::isVideoMuted(const QString &) const
{
    return false;
}

void AdapterHost::channelJoinStarted() {}

void AdapterHost::channelJoinFinished(bool) {}

void AdapterHost::channelReconnected() {}

void AdapterHost::channelDisconnected() {}

BigFileDownloader *AdapterHost::coursewareDownloadOf(const QString &) const
{
    return nullptr;
}

QString AdapterHost::currentStreamService() const
{
    return QString();
}

void AdapterHost::addChannelDelaySample(int) {}

void AdapterHost::setOnlineStudentCount(int) {}

void AdapterHost::chatUnspeakOperate(const QString &, const QString &) {}

AdapterHost &adapterHost()
{
    // Acquire pairs with the release in setAdapterHost, so a thread that sees the pointer also
    // sees everything written to the host before it was registered.
    AdapterHost *host = g_host.load(std::memory_order_acquire);
    if (host)
        return *host;
    static AdapterHost noClient;
    return noClient;
}

void setAdapterHost(AdapterHost *host)
{
    g_host.store(host, std::memory_order_release);
}

/*
 * Records channel requests as lines of text for tests to compare, and plays the library's
 * callbacks from a second thread. The object last made by create is the one current() returns. A
 * mutex guards the recorded lines, so they can be written and read from different threads.
 */
#include "FakeChannel.h"

#include <QMutexLocker>

#include <thread>

namespace {

FakeChannel *&currentFake()
{
    static FakeChannel *fake = nullptr;
    return fake;
}

// Null gets a visible mark, which keeps it apart from an empty text in the record.
QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QStringLiteral("<null>");
}

} // namespace

FakeChannel::~FakeChannel()
{
    // If A and then B were created, deleting A must leave B as the current one.
    if (currentFake() == this)
        currentFake() = nullptr;
}

ChannelInterface *FakeChannel::create()
{
    auto *fake = new FakeChannel();
    currentFake() = fake;
    return fake;
}

void FakeChannel::release(ChannelInterface *channel)
{
    // Deleting through the base pointer needs a virtual destructor there for ~FakeChannel to run.
    delete channel;
}

FakeChannel *FakeChannel::current()
{
    return currentFake();
}

void FakeChannel::record(const QString &line)
{
    QMutexLocker lock(&mMutex);
    mCalls.append(line);
}

QStringList FakeChannel::calls() const
{
    QMutexLocker lock(&mMutex);
    return mCalls;
}

void FakeChannel::clearCalls()
{
    QMutexLocker lock(&mMutex);
    mCalls.clear();
}

QStringList FakeChannel::callsStartingWith(const QString &prefix) const
{
    QStringList out;
    // calls() returns a copy, so the loop needs no lock.
    for (const QString &call : calls()) {
        if (call.startsWith(prefix))
            out.append(call);
    }
    return out;
}

void FakeChannel::enterRoom(const char *configJson)
{
    record(QStringLiteral("enterRoom ") + text(configJson));
    if (notify)
        notify->onStartConnect(); // on the calling thread, as the library does
}

void FakeChannel::reconnect(const char *address)
{
    record(QStringLiteral("reconnect ") + text(address));
}

void FakeChannel::leaveRoom()
{
    record(QStringLiteral("leaveRoom"));
}

// Type "chat", message "hi", no target, saved and with the last flag false gives "send
// chat|hi||1|0".
void FakeChannel::sendMessage(const char *mtype, const char *message, const char *targetid, bool save,
                              bool nosevercache)
{
    record(QStringLiteral("send %1|%2|%3|%4|%5")
               .arg(text(mtype), text(message), text(targetid))
               .arg(save ? 1 : 0)
               .arg(nosevercache ? 1 : 0));
}

void FakeChannel::sendNetState(const char *mtype, const char *message, const char *targetid)
{
    record(QStringLiteral("netstate %1|%2|%3").arg(text(mtype), text(message), text(targetid)));
}

void FakeChannel::sendAward(const char *mtype, const char *message, const char *targetid)
{
    record(QStringLiteral("award %1|%2|%3").arg(text(mtype), text(message), text(targetid)));
}

void FakeChannel::getMembers(int from, int to)
{
    record(QStringLiteral("members %1|%2").arg(from).arg(to));
}

void FakeChannel::searchMembers(const char *searchField)
{
    record(QStringLiteral("search ") + text(searchField));
}

// join makes the signals emitted by the time this returns, but queued ones still need the caller's
// event loop. The call must not wait for the calling thread, which is blocked meanwhile.
void FakeChannel::fromNetworkThread(const std::function<void(MsgChannelNotifyFrom *, OnlineMembersNotify *)> &call)
{
    std::thread network([this, &call] { call(static_cast<MsgChannelNotifyFrom *>(notify), members); });
    network.join();
}

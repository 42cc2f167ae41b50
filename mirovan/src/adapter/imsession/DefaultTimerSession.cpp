/*
 * Sends the commands of numbered timers and keeps no timer state of its own. The public methods
 * for a single timer go through send, which adds the common members around the special ones;
 * reset, close and restart first pass through sendClose. requestTimerSync builds its message
 * separately, because it names no timer and leaves by another call of the messaging session.
 */
#include "adapter/imsession/DefaultTimerSession.h"

#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/JsonObjectWriter.h"
#include "adapter/imsession/SessionContext.h"
#include "adapter/imsession/SessionSingleton.h"

#include <QDebug>

void DefaultTimerSession::createInstance()
{
    if (SessionSingleton<DefaultTimerSession>::get())
        return;
    qDebug() << "DefaultTimerSession::createInstance";
    SessionSingleton<DefaultTimerSession>::create();
}

DefaultTimerSession *DefaultTimerSession::instance()
{
    return SessionSingleton<DefaultTimerSession>::get();
}

// Checks isEnabled for the methods that rely on it. The callback runs before this returns, so
// lambdas may capture the caller's arguments by reference.
void DefaultTimerSession::send(const QString &cmd, int index, const std::function<void(JsonObjectWriter &)> &members,
                               const QString &target)
{
    if (!isEnabled())
        return;
    User *user = sessionCurrentUser();
    JsonObjectWriter writer;
    // The index is written as text, so timer 2 becomes "2".
    writer.add(QStringLiteral("cmd"), cmd).add(QStringLiteral("index"), QString::number(index));
    // Pause and continue pass an empty function, and calling that would throw
    // std::bad_function_call.
    if (members)
        members(writer);
    writer.add(QStringLiteral("userid"), user ? user->getId() : QString())
        .add(QStringLiteral("roomid"), sessionClassUniqueId());
    if (DefaultImSession *im = DefaultImSession::instance())
        im->sendTimerCmd(writer.toString(), target);
}

// Reset, close and restart all travel as "close", so a receiver has to read "cause" to tell them
// apart.
void DefaultTimerSession::sendClose(int index, const QString &cause, const QString &target)
{
    send(
        QStringLiteral("close"), index, [&cause](JsonObjectWriter &w) { w.add(QStringLiteral("cause"), cause); },
        target);
}

void DefaultTimerSession::sendTimerStart(int index, int seconds, const QString &target)
{
    send(
        QStringLiteral("start"), index, [seconds](JsonObjectWriter &w) { w.add(QStringLiteral("seconds"), seconds); },
        target);
}

void DefaultTimerSession::sendTimerPause(int index, const QString &target)
{
    send(QStringLiteral("pause"), index, {}, target);
}

void DefaultTimerSession::sendTimerContinue(int index, const QString &target)
{
    send(QStringLiteral("continue"), index, {}, target);
}

// Sends "cmd" "close" with "cause" "reset"; there is no separate reset command.
void DefaultTimerSession::sendTimerReset(int index, const QString &target)
{
    sendClose(index, QStringLiteral("reset"), target);
}

void DefaultTimerSession::sendTimerClose(int index, const QString &target)
{
    sendClose(index, QStringLiteral("close"), target);
}

// Does not start the timer again by itself: no "start" command and no seconds are sent.
void DefaultTimerSession::sendTimerRestart(int index, const QString &target)
{
    sendClose(index, QStringLiteral("restart"), target);
}

// Reports one timer's seconds and state, whereas requestTimerSync asks for them. Both use "cmd"
// "sync", but only this one has an index.
void DefaultTimerSession::sendTimerSync(int index, int seconds, const QString &state, const QString &target)
{
    send(
        QStringLiteral("sync"), index,
        [seconds, &state](JsonObjectWriter &w) {
            w.add(QStringLiteral("seconds"), seconds).add(QStringLiteral("state"), state);
        },
        target);
}

void DefaultTimerSession::requestTimerSync(const QString &target)
{
    if (!isEnabled())
        return;
    User *user = sessionCurrentUser();
    // Read once because the same id fills both "userid" and "from"; it is a null string without a
    // current user.
    const QString userId = user ? user->getId() : QString();
    JsonObjectWriter writer;
    writer.add(QStringLiteral("cmd"), QStringLiteral("sync"))
        .add(QStringLiteral("userid"), userId)
        .add(QStringLiteral("userrole"), user ? user->getType() : QString())
        .add(QStringLiteral("roomid"), sessionClassUniqueId())
        .add(QStringLiteral("from"), userId);
    if (DefaultImSession *im = DefaultImSession::instance())
        im->sendSyncStateRequest(writer.toString(), target);
}

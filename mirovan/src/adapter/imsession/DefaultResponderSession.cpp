/*
 * Turns the steps of a responder round (start, answer, result and close) into JSON commands that
 * share one exit, send. Each command carries the question id and the class's unique id, and the
 * public methods build nothing while the session is disabled. No round state is kept here: callers
 * must pass the same id through all steps of a round, and nothing checks their order.
 */
#include "adapter/imsession/DefaultResponderSession.h"

#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/JsonObjectWriter.h"
#include "adapter/imsession/SessionContext.h"
#include "adapter/imsession/SessionSingleton.h"

#include <QDebug>

void DefaultResponderSession::createInstance()
{
    // A repeated call must not replace the session, because the question id counter lives in it
    // and would start again at 1.
    if (SessionSingleton<DefaultResponderSession>::get())
        return;
    qDebug() << "DefaultResponderSession::createInstance";
    SessionSingleton<DefaultResponderSession>::create();
}

DefaultResponderSession *DefaultResponderSession::instance()
{
    return SessionSingleton<DefaultResponderSession>::get();
}

// Without a messaging session the command is dropped and the caller is not told.
void DefaultResponderSession::send(const QString &command, const QString &target)
{
    if (DefaultImSession *im = DefaultImSession::instance())
        im->sendResponderCmd(command, target);
}

void DefaultResponderSession::startResponder(int id, int answerSeconds, const QString &target)
{
    if (!isEnabled())
        return;
    User *user = sessionCurrentUser();
    JsonObjectWriter writer;
    // The id is written as text and the timeout as a number, five above the given seconds: id 3
    // with 10 seconds gives "id" "3" and "timeout" 15. Without a current user the userid is a null
    // string.
    writer.add(QStringLiteral("cmd"), QStringLiteral("start"))
        .add(QStringLiteral("id"), QString::number(id))
        .add(QStringLiteral("timeout"), answerSeconds + 5)
        .add(QStringLiteral("userid"), user ? user->getId() : QString())
        .add(QStringLiteral("roomid"), sessionClassUniqueId());
    send(writer.toString(), target);
}

void DefaultResponderSession::closeResponder(int id, const QString &target)
{
    if (!isEnabled())
        return;
    JsonObjectWriter writer;
    writer.add(QStringLiteral("cmd"), QStringLiteral("close"))
        .add(QStringLiteral("id"), QString::number(id))
        .add(QStringLiteral("roomid"), sessionClassUniqueId());
    send(writer.toString(), target);
}

// The winner and the time used are passed on as given; this method does not work out or check who
// won.
void DefaultResponderSession::sendResponderResult(int id, const QString &winnerId, const QString &winnerName,
                                                  const QString &useTime, const QString &target)
{
    if (!isEnabled())
        return;
    JsonObjectWriter writer;
    writer.add(QStringLiteral("cmd"), QStringLiteral("result"))
        .add(QStringLiteral("id"), QString::number(id))
        .add(QStringLiteral("winuserid"), winnerId)
        .add(QStringLiteral("winusername"), winnerName)
        .add(QStringLiteral("roomid"), sessionClassUniqueId())
        .add(QStringLiteral("usetime"), useTime);
    send(writer.toString(), target);
}

void DefaultResponderSession::answerResponder(int id, const QString &target)
{
    if (!isEnabled())
        return;
    // Both the id and the name of the answering user come from the current user, and both are null
    // strings when there is none.
    User *user = sessionCurrentUser();
    JsonObjectWriter writer;
    writer.add(QStringLiteral("cmd"), QStringLiteral("answer"))
        .add(QStringLiteral("id"), QString::number(id))
        .add(QStringLiteral("userid"), user ? user->getId() : QString())
        .add(QStringLiteral("username"), user ? user->getName() : QString())
        .add(QStringLiteral("roomid"), sessionClassUniqueId());
    send(writer.toString(), target);
}

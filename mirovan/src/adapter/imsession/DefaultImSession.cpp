#include "adapter/imsession/DefaultImSession.h"

#include "utils/utility/Utility.h"

#include <QDebug>

namespace {
DefaultImSession *session = nullptr;
}

void DefaultImSession::createInstance()
{
    if (session)
        return;
    qDebug() << "DefaultImSession::createInstance";
    session = new DefaultImSession();
}

DefaultImSession *DefaultImSession::instance()
{
    return session;
}

void DefaultImSession::sendUserState(const QString &actorId, const QString &states, const QString &receiver)
{
    if (isCurrentExperienceLesson())
        return;
    const QString message =
        QStringLiteral("{\"api\":\"userState\", \"actorId\": \"%1\",  \"states\": %2, \"version\": \"1.0\"}")
            .arg(actorId, states);
    qDebug().noquote() << "DefaultImSession::sendUserState:" + message;
    send(message, receiver);
}

void DefaultImSession::send(const QString &message, const QString &receiver)
{
    if (m_sendObserver)
        m_sendObserver(message, receiver);
}

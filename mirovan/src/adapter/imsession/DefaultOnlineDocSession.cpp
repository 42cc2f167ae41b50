#include "adapter/imsession/DefaultOnlineDocSession.h"

#include <QDebug>

namespace {
DefaultOnlineDocSession *session = nullptr;
}

void DefaultOnlineDocSession::createInstance()
{
    if (session)
        return;
    qDebug() << "DefaultOnlineDocSession::createInstance";
    session = new DefaultOnlineDocSession();
}

DefaultOnlineDocSession *DefaultOnlineDocSession::instance()
{
    return session;
}

void DefaultOnlineDocSession::syncNoteState(const QString &docId, const QString &actorId, const QString &actorType,
                                            int page, int noteState, const QString &receiver)
{
    const QString message = QStringLiteral("{\"requestID\": %1,\"needAck\": 0,\"cmd\": \"syncNoteState\",\"docID\": "
                                           "\"%2\",\"actorId\": \"%3\",\"actorType\": \"%4\",\"page\": %5,"
                                           "\"notestate\": %6,\"version\":%7}")
                                .arg(QString::number(++m_requestId), docId, actorId, actorType, QString::number(page),
                                     QString::number(noteState), QStringLiteral("\"1.0\""));
    if (m_sendObserver)
        m_sendObserver(message, receiver);
}

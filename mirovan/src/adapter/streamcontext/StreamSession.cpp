/*
 * Builds the JSON request for a stream's geometry and hands it to the observer, if one is set.
 */
#include "adapter/streamcontext/StreamSession.h"

#include "ClientContext.h"
#include "model/User.h"

#include <QDebug>

StreamSession *StreamSession::instance()
{
    static StreamSession *const session = new StreamSession();
    return session;
}

void StreamSession::requestStreamGeometry(const QString &actorId, StreamType streamType, const QString &streamUrl,
                                          const QString &targetUserId)
{
    ClientContext *context = ClientContext::instance();
    // Without a context or a signed-in user the message still goes out, with an empty "from".
    const User *user = context ? context->getCurrentUser() : nullptr;
    // This arg overload fills the four places in one pass, so "%1" inside a URL stays as it is.
    const QString message = QStringLiteral("{\"api\":\"requestStreamGeometry\", \"actorId\": \"%1\",  \"streamType\": "
                                           "%2, \"streamUrl\": \"%3\", \"from\": \"%4\", \"version\": \"1.0\"}")
                                .arg(actorId, QString::number(int(streamType)), streamUrl,
                                     user ? user->getId() : QString());
    qDebug().noquote() << "StreamSession::requestStreamGeometry:" + message;
    if (m_sendObserver)
        m_sendObserver(message, targetUserId);
}

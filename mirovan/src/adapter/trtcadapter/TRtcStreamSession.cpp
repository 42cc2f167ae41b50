/*
 * Clears the context's static local video and audio flags when the current user is an assistant,
 * then passes the entry on to the default session. Without a client or user nothing is cleared.
 */
#include "adapter/trtcadapter/TRtcStreamSession.h"

#include "ClientContext.h"
#include "adapter/trtcadapter/TRtcStreamContext.h"
#include "model/User.h"

#include <QDebug>

void TRtcStreamSession::enterStreamRoom(const QString &roomId)
{
    qDebug().noquote() << "TRtcStreamSession::enterStreamRoom:" + roomId;
    ClientContext *client = ClientContext::instance();
    User *user = client ? client->getCurrentUser() : nullptr;
    if (user && user->isAssistant()) {
        TRtcStreamContext::clearLocalVideoEnabled();
        TRtcStreamContext::clearLocalAudioEnabled();
    }
    DefaultStreamSession::enterStreamRoom(roomId);
}

#include "adapter/agoraadapter/AgoraStreamSession.h"

#include "ClientContext.h"
#include "adapter/agoraadapter/AgoraStreamContext.h"
#include "model/User.h"

#include <QDebug>

void AgoraStreamSession::enterStreamRoom(const QString &roomId)
{
    qDebug().noquote() << "AgoraStreamSession::enterStreamRoom:" + roomId;
    ClientContext *client = ClientContext::instance();
    User *user = client ? client->getCurrentUser() : nullptr;
    if (user && user->isAssistant()) {
        if (AgoraStreamContext *context = AgoraStreamContext::current()) {
            context->clearLocalVideoEnabled();
            context->clearLocalAudioEnabled();
        }
    }
    DefaultStreamSession::enterStreamRoom(roomId);
}

#pragma once
// The stream session of the Agora engine: the default session, whose room entry first clears an
// assistant's local video and audio on the context, so the assistant joins seen and heard by none.
#include "adapter/imsession/defaultstreamsession/DefaultStreamSession.h"

class AgoraStreamSession : public DefaultStreamSession
{
    Q_OBJECT
public:
    using DefaultStreamSession::DefaultStreamSession;
    void enterStreamRoom(const QString &roomId) override;
};

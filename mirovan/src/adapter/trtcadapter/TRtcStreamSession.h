#pragma once
// The stream session of the TRTC engine: the default session, whose room entry first clears an
// assistant's join flags on the context.
#include "adapter/imsession/defaultstreamsession/DefaultStreamSession.h"

class TRtcStreamSession : public DefaultStreamSession
{
    Q_OBJECT
public:
    using DefaultStreamSession::DefaultStreamSession;
    void enterStreamRoom(const QString &roomId) override;
};

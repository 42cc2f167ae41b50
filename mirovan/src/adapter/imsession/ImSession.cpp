#include "adapter/imsession/ImSession.h"

bool ImSession::join(const QString &actorId, const QString &actorName, const QString &actorType, const QString &appId,
                     const QString &roomId)
{
    mActorId = actorId;
    mActorName = actorName;
    mActorType = actorType;
    mAppId = appId;
    mRoomId = roomId;
    return true;
}

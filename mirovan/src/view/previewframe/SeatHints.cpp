/*
 * Answers the seats' questions to the class controller and class reward, looking both up through
 * the client context on each call. A missing context or controller yields false or an empty name,
 * and a missing reward object makes the request do nothing.
 */
#include "view/previewframe/SeatHints.h"

#include "ClientContext.h"
#include "controller/classcontroller/ClassController.h"
#include "modules/reward/ClassReward.h"

#include <QDebug>

namespace seathints {

bool canShowVideoDeviceHint()
{
    ClientContext *context = ClientContext::instance();
    ClassController *controller = context ? context->getClassController() : nullptr;
    return controller && controller->isDeviceStatusVisible();
}

QString localStreamName(bool primary)
{
    ClientContext *context = ClientContext::instance();
    ClassController *controller = context ? context->getClassController() : nullptr;
    if (!controller)
        return QString();
    // Both conditions are needed: other seats in mode 3, and the primary one in other modes, use
    // the camera stream.
    if (primary && context->getClassMode() == 3)
        return controller->getLargeClassStreamId();
    return controller->getCameraStreamId();
}

void requestUserReward(const QString &userId)
{
    ClientContext *context = ClientContext::instance();
    if (ClassReward *reward = context ? context->getClassReward() : nullptr)
        reward->requestUserReward(userId);
}

} // namespace seathints

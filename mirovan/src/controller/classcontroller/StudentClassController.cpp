/*
 * Narrows the base rules for a student: mode 3 takes away slides, virovovu and, unless the student
 * is linked up, publishing. Answers are worked out from the current mode and settings on each
 * call; the play stream id is stored, and reset() clears it after the base flags.
 */
#include "controller/classcontroller/StudentClassController.h"

#include "ClientContext.h"

bool StudentClassController::canOperateSlides() const
{
    return classMode() != 3;
}

bool StudentClassController::needPublishLocalStream() const
{
    switch (classMode()) {
    case 1:
    case 2:
    case 4:
        return true;
    case 3:
        return isLinkUpPublisher();
    default:
        return false;
    }
}

bool StudentClassController::isLinkUpPublisher() const
{
    // With a backup mix stream the signed-in user must also be a student; without one the role is
    // not asked.
    return classMode() == 3 && currentClassNeedsLianMai() && (!isBackupMixStreamOn() || isCurrentUserStudent());
}

bool StudentClassController::isVirovovuEnabled() const
{
    return ClassController::isVirovovuEnabled() && classMode() != 3 &&
           configValue(QStringLiteral("publishDocumentByVideo")) != QLatin1String("true");
}

bool StudentClassController::needJoinVirovovu() const
{
    if (!isVirovovuEnabled() || classMode() == 3)
        return false;
    const ClientContext *context = ClientContext::instance();
    const bool largeGroup = context && context->getSmallClassMode() == QLatin1String("largeGroupClass");
    return !(classMode() == 4 && largeGroup);
}

bool StudentClassController::isDeviceStatusVisible() const
{
    return classMode() != 3 || isLocalStreamAdded();
}

bool StudentClassController::isClientRecordEnabled() const
{
    return configValue(QStringLiteral("enableStudentRecord")) == QLatin1String("true");
}

int StudentClassController::getRecordMode() const
{
    // isRecordEnabled() reaches the virtual client rule, so an assistant gets NoRecord here.
    return isRecordEnabled() ? LocalObsRecord : NoRecord;
}

void StudentClassController::reset()
{
    ClassController::reset();
    m_playStreamId.clear();
}

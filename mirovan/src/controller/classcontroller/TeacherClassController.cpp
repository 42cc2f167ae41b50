/*
 * Holds the teacher's two class-wide switches, mute all and authorise all, and carries them to the
 * users. The mute switch is restored from storage on entering, handed to the DeviceController, and
 * synchronised to a student on a join, a join acknowledgement or a state request. The authorise
 * switch is applied user by user through UserManager and then noted in ClientContext together with
 * the class id. Recording follows the server and client settings, except in mode 3.
 */
#include "controller/classcontroller/TeacherClassController.h"

#include "ClientContext.h"
#include "controller/devicecontroller/DeviceController.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "model/serialization/StateLocalSaver.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDebug>

namespace {

// onEnterRoom() compares the stored mute state with "true", so the spelling has to match there.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void TeacherClassController::onEnterRoom()
{
    qDebug() << "TeacherClassController::onEnterRoom";
    ClassController::onEnterRoom();
    // The two stored switches have opposite defaults: with nothing saved, mute all is off and
    // automatic reward is on.
    m_muteAll = StateLocalSaver::getDataBindCourse(QStringLiteral("key_mute_all_state")) == QLatin1String("true");
    setAutoRewardOn(StateLocalSaver::getDataBindUser(QStringLiteral("setup_autoreward_on")) != QLatin1String("false"));
    // Handed over at once so that the device controller agrees with m_muteAll before joining
    // students are synchronised.
    getDeviceController()->setMuteForAll(m_muteAll);
}

void TeacherClassController::onLeaveRoom()
{
    qDebug() << "TeacherClassController::onLeaveRoom";
    ClassController::onLeaveRoom();
}

void TeacherClassController::onUserJoin(QString type, const QString &userId, const QString &userName)
{
    qDebug().noquote() << "TeacherClassController::onUserJoin userid:" + loggedMessage(userId) + ",username:" +
                              loggedMessage(userName);
    if (type == QLatin1String("student"))
        getDeviceController()->syncMuteAudioStateToStudent(userId);
}

void TeacherClassController::onUserJoinAck(QString type, const QString &userId, const QString &userName)
{
    qDebug().noquote() << "TeacherClassController::onUserJoinAck userid:" + loggedMessage(userId) + ",username:" +
                              loggedMessage(userName);
    if (type == QLatin1String("student"))
        getDeviceController()->syncMuteAudioStateToStudent(userId);
}

void TeacherClassController::onSyncState(const QString &userId)
{
    qDebug().noquote() << "TeacherClassController::onSyncState userid:" + loggedMessage(userId);
    // No user type is passed here, so the state goes to whichever user id is given, without the
    // student check of the join handlers.
    getDeviceController()->syncMuteAudioStateToStudent(userId);
}

bool TeacherClassController::isLargeClassTeacher() const
{
    return classMode() == 3;
}

bool TeacherClassController::isServerRecordEnabled() const
{
    return configValue(QStringLiteral("enableServerRecord")) == QLatin1String("true");
}

bool TeacherClassController::isClientRecordEnabled() const
{
    return configValue(QStringLiteral("enableClientRecord")) == QLatin1String("true");
}

int TeacherClassController::getRecordMode() const
{
    // Tested first, so mode 3 gives ServerObsRecord even when both recording settings are off.
    if (isLargeClassTeacher())
        return ServerObsRecord;
    if (!isRecordEnabled())
        return NoRecord;
    // Client recording wins when both settings are on; recordMode below therefore matters only
    // with server recording alone.
    if (isClientRecordEnabled())
        return LocalObsRecord;
    const QString mode = configValue(QStringLiteral("recordMode"));
    if (mode == QLatin1String("document"))
        return ServerDocumentRecord;
    // Composite recording needs mode 1; "composite" in mode 2 falls through to LocalObsRecord.
    if (mode == QLatin1String("composite") && classMode() == 1)
        return ServerCompositeRecord;
    return LocalObsRecord;
}

void TeacherClassController::setClassEntry(ClassEntry *entry)
{
    ClassController::setClassEntry(entry);
    // The switch belongs to one class, so a newly bound class starts with it off. The users'
    // states are not touched, unlike in resetAuthorizeAll().
    m_authorizeAll = false;
}

void TeacherClassController::reset()
{
    ClassController::reset();
    m_largeClassStreamId.clear();
    m_secondStreamId.clear();
    m_muteAll = false;
    m_authorizeAll = false;
    // Keeps the device controller in step with m_muteAll. The saved state is deliberately not
    // rewritten here, so onEnterRoom() can still restore it.
    getDeviceController()->setMuteForAll(false);
}

void TeacherClassController::saveMuteAllState()
{
    StateLocalSaver::saveDataBindCourse(QStringLiteral("key_mute_all_state"), boolText(m_muteAll), false);
}

void TeacherClassController::toggleMuteAllAudio()
{
    qDebug() << "TeacherClassController::toggleMuteAllAudio:" << m_muteAll;
    // Flipped before anything else, because the toast, the devices, the saved state and the click
    // report all use the new value.
    m_muteAll = !m_muteAll;
    showToast(AutoCloseToast, m_muteAll ? QStringLiteral("muteallaudiotip") : QStringLiteral("cancelmuteallaudiotip"),
              3000);
    getDeviceController()->muteAllAudio(m_muteAll);
    saveMuteAllState();
    if (isGatherOpen())
        reportUserOpt(ReportModule::common, UserOptCode::common68, QStringLiteral("AggregationMode_Click_NoWheatForAll"));
    else
        reportUserOpt(ReportModule::common, UserOptCode::common70, QStringLiteral("mute_all_audio"));
    SensorsReportManager::instance()->trackWithProperties(
        ClickEvent::PC_Mute_All_Audio_Click,
        {{QStringLiteral("mute_all_audio"), m_muteAll ? QStringLiteral("mute") : QStringLiteral("unmute")}});
}

// Sets a given state without the toast and reports of toggleMuteAllAudio(), but saves it just the
// same.
void TeacherClassController::setMuteAllAudio(bool on)
{
    m_muteAll = on;
    getDeviceController()->setMuteForAll(on);
    saveMuteAllState();
}

void TeacherClassController::applyAuthorizeAll()
{
    ClientContext *context = ClientContext::instance();
    const User *self = context ? context->getCurrentUser() : nullptr;
    UserManager *users = UserManager::instance();
    for (const QString &id : users->getUserIds()) {
        // The teacher's own state is left alone; with no signed-in user nobody is skipped.
        if (self && id == self->getId())
            continue;
        auto state = users->getOrCreateUserState(id);
        // A request still awaiting its acknowledgement counts too, else switching back before the
        // answer sends nothing and the late answer leaves the student authorised.
        if (state->isAuthorized() != m_authorizeAll || state->isRequestedAuthorized() != m_authorizeAll)
            state->setAuthorized(m_authorizeAll, true, true);
    }
    // The users have already been updated by now; without a context only remembering the switch is
    // left out.
    if (!context)
        return;
    const ClassEntry *entry = classEntry();
    context->setRuntimeValue(QStringLiteral("allUserAuthorized"), boolText(m_authorizeAll));
    // The class id is kept beside the flag so that the saved value can be matched to its class.
    context->setRuntimeValue(QStringLiteral("stateMemory_ClassId"), entry ? entry->getClassUniqueId() : QString());
    context->saveLocalData();
}

void TeacherClassController::toggleAuthorizeAllUsers()
{
    qDebug() << "TeacherClassController::toggleAuthorizeAllUsers:" << m_authorizeAll;
    m_authorizeAll = !m_authorizeAll;
    showToast(AutoCloseToast, m_authorizeAll ? QStringLiteral("allUserAuthorizedtip") : QStringLiteral("noneUserAuthorizedtip"),
              3000);
    applyAuthorizeAll();
    reportKeyTipParams(ReportModule::common, KeyTipCode::common18, QStringLiteral("authorize_all"),
                       {{QStringLiteral("authorize_all"), boolText(m_authorizeAll)}}, 0, QString());
}

void TeacherClassController::setAuthorizeAllUsers(bool on)
{
    // Set to the opposite first because the toggle flips it back: for on = true it goes to false
    // and then true. The toast and report thus appear even if the switch was already on.
    m_authorizeAll = !on;
    toggleAuthorizeAllUsers();
}

// Withdraws the authorisation quietly: users and the saved flag are updated, with no toast or
// report.
void TeacherClassController::resetAuthorizeAll()
{
    m_authorizeAll = false;
    applyAuthorizeAll();
}

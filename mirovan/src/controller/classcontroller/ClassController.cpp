/*
 * Supplies the defaults that the role controllers override, and turns text settings into capture
 * and recording numbers. Mode, user and class are read from ClientContext on each call, so those
 * answers follow a change of class without being told, while the flags kept in members last until
 * a setter or reset() changes them. Base methods call virtual ones, so a role's override of a
 * small rule also changes the answers built on it. The stream names made here grow from
 * makeStreamName() with a kind number appended.
 */
#include "controller/classcontroller/ClassController.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/streamcontext/StreamContext.h"
#include "controller/connectstatehandler/CommandController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/serialization/StateLocalSaver.h"

#include <QDebug>
#include <QStringList>
#include <algorithm>

namespace {

// Without a ClientContext the result is empty, which callers treat like an unset key, so their
// defaults apply.
QString setting(const QString &key)
{
    const ClientContext *context = ClientContext::instance();
    return context ? context->getConfigValue(key) : QString();
}

// A setting that is empty keeps the default; a value that is not a number counts as 0.
int numberSetting(const QString &text, int defaultValue)
{
    // toInt() takes the whole text or nothing: "15fps" gives 0, not 15, so a caller that cannot
    // use 0 has to bound the result.
    return text.isEmpty() ? defaultValue : text.toInt(nullptr, 10);
}

// Paired with numberSetting(text, 0), this sends empty, non-numeric, zero and negative settings
// alike to the fallback.
int positiveOr(int value, int fallback)
{
    return value > 0 ? value : fallback;
}

// "width*height", used only when it has two parts that are both greater than 0.
QSize resolutionSetting(const QString &text)
{
    // "640*480" gives 640 by 480. "640x480" stays one part and "640*0" fails the check below, so
    // both end at 320 by 240.
    const QStringList parts = text.split(QLatin1Char('*'));
    if (parts.size() == 2) {
        const int width = parts.at(0).toInt(nullptr, 10);
        const int height = parts.at(1).toInt(nullptr, 10);
        if (width > 0 && height > 0)
            return QSize(width, height);
    }
    return QSize(320, 240);
}

} // namespace

ClassController::ClassController()
    : m_deviceController(std::make_unique<DeviceController>()),
      m_commandController(std::make_unique<CommandController>())
{
}

// Defined here because the header only forward-declares DeviceController and CommandController,
// and unique_ptr needs the complete types to delete them.
ClassController::~ClassController() = default;

// Counts as mode 1 while no ClientContext exists, so the role rules always have a mode to work
// with.
int ClassController::classMode()
{
    const ClientContext *context = ClientContext::instance();
    return context ? context->getClassMode() : 1;
}

QString ClassController::configValue(const QString &key)
{
    return setting(key);
}

// False also when nobody is signed in, so this and isCurrentUserTeacher() can both be false;
// neither may be used as the negation of the other.
bool ClassController::isCurrentUserStudent()
{
    const ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    return user && user->isStudent();
}

bool ClassController::isCurrentUserTeacher()
{
    const ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    return user && user->isTeacher();
}

// Needs the exact text "true"; an unset key, "True" or "1" leaves it off.
bool ClassController::isBackupMixStreamOn()
{
    return setting(QStringLiteral("backupMixStream")) == QLatin1String("true");
}

// Asks for the current class of ClientContext, not the entry bound in m_classEntry; without a
// class the answer is false.
bool ClassController::currentClassNeedsLianMai()
{
    const ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    return entry && entry->needLianMai();
}

void ClassController::onEnterRoom()
{
    m_deviceController->setClassRoomEntered(true);
}

void ClassController::onLeaveRoom()
{
    m_deviceController->setClassRoomEntered(false);
}

// Does nothing by default; the teacher's override answers a joining student with the mute state.
void ClassController::onUserJoin(QString, const QString &, const QString &)
{
}

void ClassController::onUserJoinAck(QString, const QString &, const QString &)
{
}

void ClassController::onSyncState(const QString &)
{
}

bool ClassController::canOperateSlides() const
{
    return true;
}

// The role decides through the virtual canOperateSlides(), and mode 1000 then refuses even a role
// that may operate slides.
bool ClassController::canOperateSlidesInMode() const
{
    return canOperateSlides() && classMode() != 1000;
}

bool ClassController::isLargeClassTeacher() const
{
    return false;
}

bool ClassController::isLinkUpPublisher() const
{
    return false;
}

bool ClassController::isVirovovuEnabled() const
{
    return Profile::getValue(QStringLiteral("control.virovovu"), QStringLiteral("disabled")) ==
           QLatin1String("enabled");
}

// Goes through the virtual call, so a role that narrows isVirovovuEnabled() narrows joining as
// well.
bool ClassController::needJoinVirovovu() const
{
    return isVirovovuEnabled();
}

bool ClassController::isInteractiveMode() const
{
    const int mode = classMode();
    return mode != 3 && mode != 1000;
}

bool ClassController::isDeviceStatusVisible() const
{
    return true;
}

// Both parts are false here and virtual: the teacher overrides both, the student only the client
// part, which the assistant turns off again.
bool ClassController::isRecordEnabled() const
{
    return isClientRecordEnabled() || isServerRecordEnabled();
}

bool ClassController::isServerRecordEnabled() const
{
    return false;
}

bool ClassController::isClientRecordEnabled() const
{
    return false;
}

bool ClassController::isMuteAll() const
{
    return false;
}

// Reads the settings directly instead of asking the role's overrides. The order matters: with
// server and client recording both set to "true" the result is 1.
int ClassController::getRecordType() const
{
    if (configValue(QStringLiteral("enableServerRecord")) == QLatin1String("true"))
        return 1;
    if (configValue(QStringLiteral("enableClientRecord")) == QLatin1String("true"))
        return 2;
    // The student setting counts for whoever is not a teacher, which includes the case of no
    // signed-in user.
    if (!isCurrentUserTeacher() && configValue(QStringLiteral("enableStudentRecord")) == QLatin1String("true"))
        return 2;
    return 0;
}

void ClassController::setClassEntry(ClassEntry *entry)
{
    m_classEntry = entry;
}

// Null before a class is bound and again once the entry is destroyed, because QPointer clears
// itself; callers have to check.
ClassEntry *ClassController::classEntry() const
{
    return m_classEntry.data();
}

QString ClassController::makeStreamName() const
{
    const ClientContext *context = ClientContext::instance();
    if (!context)
        return QString();
    const ClassEntry *entry = context->getCurrentClass();
    const User *user = context->getCurrentUser();
    // A missing class or user leaves its part empty but keeps the separators, as in "app__user".
    // The three-argument arg() replaces in one pass, so a "%1" inside an id is not expanded again.
    return QStringLiteral("%1_%2_%3")
        .arg(context->getAppId(), entry ? entry->getClassUniqueId() : QString(), user ? user->getId() : QString());
}

QString ClassController::mixScreenStreamName() const
{
    return plainStreamId(4);
}

QString ClassController::mixCameraStreamName() const
{
    return plainStreamId(1);
}

QString ClassController::plainStreamId(int kind) const
{
    // Base name "a_c_u" and kind 4 give "a_c_u_4"; unlike the camera and screen ids, this does not
    // pass through StreamContext.
    return QStringLiteral("%1_%2").arg(makeStreamName(), QString::number(kind));
}

// A large class with a backup mix stream publishes camera and screen as one kind-1 stream.
QString ClassController::getCameraStreamId() const
{
    const bool mixed = classMode() == 3 && isBackupMixStreamOn();
    return StreamContext::makeStreamId(makeStreamName(), mixed ? 1 : 3);
}

QString ClassController::getScreenStreamId() const
{
    // Has to test the same condition as getCameraStreamId(): when mixed both ids use kind 1,
    // otherwise they stay apart as 3 and 4.
    const bool mixed = classMode() == 3 && isBackupMixStreamOn();
    return StreamContext::makeStreamId(makeStreamName(), mixed ? 1 : 4);
}

QString ClassController::getLargeClassStreamId() const
{
    return QString();
}

QString ClassController::getSecondStreamId() const
{
    return QString();
}

// Empty here; a role that keeps such an id overrides getter and setter together, as the student
// does.
QString ClassController::getPlayStreamId() const
{
    return QString();
}

QString ClassController::getStreamId7() const
{
    return plainStreamId(7);
}

QString ClassController::getStreamId4() const
{
    return plainStreamId(4);
}

QString ClassController::getStreamId1() const
{
    return plainStreamId(1);
}

QString ClassController::getH5MixStreamId() const
{
    // This stream is off unless the setting is exactly "enabled"; an unset key gives an empty id.
    if (configValue(QStringLiteral("largeClassH5MixStream")) != QLatin1String("enabled"))
        return QString();
    // Here an unset largeClassMixStream counts as on: in mode 3 with the backup mix the id is
    // empty, and "disabled" is needed to get the kind 5 name.
    if (classMode() == 3 && isBackupMixStreamOn() &&
        configValue(QStringLiteral("largeClassMixStream")) != QLatin1String("disabled"))
        return QString();
    return plainStreamId(5);
}

// Drops the id, since the base has no member for it and its getter stays empty.
void ClassController::setPlayStreamId(const QString &)
{
}

void ClassController::setLargeClassStreamId(const QString &)
{
}

void ClassController::setSecondStreamId(const QString &)
{
}

void ClassController::setScreenSharing(bool sharing)
{
    m_screenSharing = sharing;
}

void ClassController::setMixSpeaker(bool mix)
{
    m_mixSpeaker = mix;
}

bool ClassController::isMixSpeaker() const
{
    return m_mixSpeaker;
}

void ClassController::setLocalStreamAdded(bool added)
{
    m_localStreamAdded = added;
}

int ClassController::getMaxAuthNumber() const
{
    const QString text = configValue(QStringLiteral("maxAuthNumber"));
    bool number = false;
    const int value = text.toInt(&number, 10);
    // A readable number is returned without bounds, so "0" reaches the caller as 0.
    if (number)
        return value;
    // Empty text fails to parse too, but that is the ordinary unset case and is not worth a
    // warning.
    if (!text.isEmpty())
        qWarning().noquote() << "ClassController::getMaxAuthNumber: maxAuthNumber is not a number: " + loggedMessage(text) + ", 8 used";
    return 8;
}

// Clears the flags of one stay in a class. The bound class, the automatic reward switch, the main
// stream name, the set of living streams and the service-change and popup flags are kept.
// Overrides call this first and then clear their own state.
void ClassController::reset()
{
    m_screenSharing = false;
    m_streamTalking = false;
    m_mixSpeaker = false;
    m_localStreamAdded = false;
    m_gatherOpen = false;
    m_streamTalkEnabled = false;
    m_teacherJoined = false;
}

void ClassController::setGatherOpen(bool open)
{
    m_gatherOpen = open;
}

bool ClassController::isGatherOpen() const
{
    return m_gatherOpen;
}

void ClassController::setAutoRewardOn(bool on)
{
    m_autoRewardOn = on;
}

bool ClassController::isAutoRewardOn() const
{
    return m_autoRewardOn;
}

int ClassController::getCameraRotation() const
{
    // The camera id is part of the key, so each camera keeps its own rotation; with nothing stored
    // the result is 0.
    const QString key = QStringLiteral("setup_camera_rotation_") + m_deviceController->currentCameraId();
    return StateLocalSaver::getDataBindUser(key).toInt(nullptr, 10);
}

int ClassController::getRecordVideoBitrate() const
{
    // Unset gives 400. Unreadable text counts as 0 and is raised to 160, while "5000" is cut to
    // 2000.
    return std::clamp(numberSetting(configValue(QStringLiteral("RecordVideoBitrate")), 400), 160, 2000);
}

int ClassController::getRecordFps() const
{
    return std::clamp(numberSetting(configValue(QStringLiteral("RecordFPS")), 15), 5, 30);
}

int ClassController::getCaptureBitrate() const
{
    const int value = numberSetting(configValue(QStringLiteral("captureBitrate")), 0);
    // The fallback comes before the clamp, so "-1" gives 320000 rather than the lower bound, while
    // "8000" is raised to 16000.
    return std::clamp(positiveOr(value, 320000), 16000, 2000000);
}

int ClassController::getCaptureFps() const
{
    // An upper bound is enough because positiveOr() already guarantees at least 1: "90" becomes 60
    // and "1" stays 1.
    return std::min(positiveOr(numberSetting(configValue(QStringLiteral("captureFps")), 0), 25), 60);
}

int ClassController::getSeatCaptureBitrate() const
{
    const int value = numberSetting(configValue(QStringLiteral("seatCaptureBitrate")), 0);
    return std::clamp(positiveOr(value, 100000), 16000, 2000000);
}

int ClassController::getSeatFps() const
{
    return std::min(positiveOr(numberSetting(configValue(QStringLiteral("seatFps")), 0), 25), 60);
}

int ClassController::getScreenShareBitrate() const
{
    QString text = configValue(QStringLiteral("screenShareBitrate"));
    // Only an empty setting borrows captureBitrate; unreadable text counts as set and leads to
    // 800000. A borrowed "100000" is still raised to 200000 by the bounds of screen sharing.
    if (text.isEmpty())
        text = configValue(QStringLiteral("captureBitrate"));
    return std::clamp(positiveOr(numberSetting(text, 0), 800000), 200000, 4000000);
}

int ClassController::getScreenCaptureFps() const
{
    QString text = configValue(QStringLiteral("screenCaptureFps"));
    if (text.isEmpty())
        text = configValue(QStringLiteral("captureFps"));
    // A borrowed captureFps of "60" is cut to 30 here; with neither key set the rate is 15.
    return std::clamp(positiveOr(numberSetting(text, 0), 15), 5, 30);
}

int ClassController::getPreviewCaptureBitrate() const
{
    const QString text = configValue(QStringLiteral("previewCaptureBitrate"));
    // An unset preview bitrate follows the seat bitrate with its default and bounds: with neither
    // set the result is 100000.
    return text.isEmpty() ? getSeatCaptureBitrate() : numberSetting(text, 0);
}

int ClassController::getPreviewCaptureFps() const
{
    const QString text = configValue(QStringLiteral("previewCaptureFps"));
    return text.isEmpty() ? getSeatFps() : numberSetting(text, 0);
}

QSize ClassController::getSeatResolution() const
{
    return resolutionSetting(configValue(QStringLiteral("seatResolution")));
}

QSize ClassController::getPreviewResolution() const
{
    // A zero or negative part would give a capture of no size: the default serves instead.
    return resolutionSetting(configValue(QStringLiteral("previewResolution")));
}

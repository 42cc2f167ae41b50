/*
 * Keeps the local camera, microphone and speaker choices with their errors and mutes, and one
 * UserDevice record per known remote user. Device events arrive from StreamContextSignal, update
 * lists and choices, and leave as Qt signals and, inside a class room, as statuses on the
 * StreamSession. A mute for an empty id or the user's own changes the local flags; for anybody
 * else it changes the record and goes to the session. The records are recovered on entering the
 * class room and thrown away on leaving, while the chosen devices stay.
 */
#include "controller/devicecontroller/DeviceController.h"

#include "ClientContext.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/UserDevice.h"
#include "controller/devicestatesaver/DeviceStateSaver.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/SmallClassGroupManager.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDebug>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// Put before the remembered camera id at start. With nothing remembered the id is then the bare
// prefix, which refreshDevices() treats as no earlier choice.
const QString kCameraPrefix = QStringLiteral("@device:pnp:");

User *currentUser()
{
    ClientContext *client = ClientContext::instance();
    return client ? client->getCurrentUser() : nullptr;
}

QString currentUserId()
{
    const User *user = currentUser();
    return user ? user->getId() : QString();
}

// Without a client context the mode counts as 1, the one-to-one class.
int classMode()
{
    ClientContext *client = ClientContext::instance();
    return client ? client->getClassMode() : 1;
}

QString configValue(const QString &key)
{
    ClientContext *client = ClientContext::instance();
    return client ? client->getConfigValue(key) : QString();
}

QString runtimeValue(const QString &key)
{
    ClientContext *client = ClientContext::instance();
    return client ? client->getRuntimeValue(key) : QString();
}

void setRuntimeValue(const QString &key, const QString &value)
{
    if (ClientContext *client = ClientContext::instance())
        client->setRuntimeValue(key, value);
}

ClassController *classController()
{
    ClientContext *client = ClientContext::instance();
    return client ? client->getClassController() : nullptr;
}

// Keeps an error list free of duplicates when the same device fails repeatedly.
void addOnce(QStringList &list, const QString &id)
{
    if (!list.contains(id))
        list.append(id);
}

// The first id of the list in display order that the predicate accepts; empty when none does.
template <typename Accept>
QString firstAccepted(const QStringList &ordered, Accept accept)
{
    const auto found = std::find_if(ordered.cbegin(), ordered.cend(), accept);
    return found == ordered.cend() ? QString() : *found;
}

} // namespace

// Queued signal connections can carry these types only once they are registered. An instance built
// through this constructor alone listens to no device events and loads no remembered choices; the
// default constructor adds both.
DeviceController::DeviceController(bool isRemote) : remote(isRemote)
{
    qRegisterMetaType<StreamDeviceType>("StreamDeviceType");
    qRegisterMetaType<StreamDeviceWorkingState>("StreamDeviceWorkingState");
    qRegisterMetaType<StreamType>("StreamType");
    qRegisterMetaType<StreamDeviceStatus>("StreamDeviceStatus");
}

DeviceController::DeviceController() : DeviceController(false)
{
    m_currentCameraId = runtimeValue(QStringLiteral("lastCameraId"));
    if (!m_currentCameraId.startsWith(kCameraPrefix))
        m_currentCameraId.prepend(kCameraPrefix);
    m_currentMicrophoneId = runtimeValue(QStringLiteral("lastMicId"));
    m_currentSpeakerId = runtimeValue(QStringLiteral("lastSpeakerId"));

    StreamContextSignal *hub = StreamContextSignal::instance();
    connect(hub, &StreamContextSignal::signal_deviceChanged, this, &DeviceController::onDeviceStateChanged);
    connect(hub, &StreamContextSignal::signal_deviceError, this, &DeviceController::onDeviceError);
    connect(hub, &StreamContextSignal::signal_microphoneMuteChanged, this, &DeviceController::onMicrophoneMuteChanged);
    connect(hub, &StreamContextSignal::signal_speakerMuteChanged, this, &DeviceController::onSpeakerMuteChanged);
    connect(hub, &StreamContextSignal::signal_applicationMuteChanged, this,
            &DeviceController::onApplicationMuteChanged);
    // The stream context may be ready before this controller exists, and then its signal has
    // already passed. The connection below covers a later initialisation; the handler's unique
    // connections keep the two paths from doubling up.
    if (StreamContext::isInitialized())
        onStreamContextInitialized();
    connect(hub, &StreamContextSignal::signal_initializeSuccessed, this, &DeviceController::onStreamContextInitialized);
}

DeviceController::~DeviceController()
{
    // The map holds plain pointers and owns the records.
    qDeleteAll(userDevices);
}

DeviceController *DeviceController::ofCurrentClass()
{
    ClassController *controller = classController();
    return controller ? controller->getDeviceController() : nullptr;
}

// ---- room flags ----

void DeviceController::setClassRoomEntered(bool entered)
{
    qDebug() << "DeviceController::setClassRoomEntered:" << entered;
    if (entered) {
        // The saver gets the map itself to fill, so the mutes and statuses known before a restart
        // are back before any message changes them.
        classRoomEntered = true;
        DeviceStateSaver::recoverDataFromDB(userDevices);
        return;
    }
    // Cleared first, so that from here on sendCameraStatus() and sendMicrophoneStatus() announce
    // nothing for the room being left.
    classRoomEntered = false;
    setStreamRoomEntered(false);
    resetRoomState();
    // Kept out of resetRoomState(), so a reset of the room alone does not bring the device test
    // back.
    deviceTestSkipped = false;
}

// Returns the room flags, errors and remote records to their starting values without emitting a
// signal. The device lists, the current choices and openFailedCameras survive, so pickCamera()
// still avoids a camera that failed to open earlier. Pointers obtained from userDeviceOf() are
// invalid afterwards.
void DeviceController::resetRoomState()
{
    microphoneEnabled = true;
    cameraEnabled = true;
    streamRoomEntered = false;
    streamSessionStarted = false;
    audioMuted = false;
    audioMutedForAll = false;
    videoMuted = false;
    devicesRefreshed = false;
    voiceWatch = false;
    qDeleteAll(userDevices);
    userDevices.clear();
    cameraErrors.clear();
    microphoneErrors.clear();
    speakerErrors.clear();
}

void DeviceController::setStreamRoomEntered(bool entered)
{
    // A camera that failed before the stream room was entered was only noted by onDeviceError()
    // when devices are not tested on join. Its failure is announced here instead, for the current
    // camera.
    streamRoomEntered = entered;
    if (entered && cameraErrors.contains(m_currentCameraId) && !StreamContext::testDevicesOnJoin())
        emit signal_deviceStateChanged(StreamDeviceTypeCamera, m_currentCameraId, StreamDeviceWorkingStateNotPresent);
}

void DeviceController::setTestPreviewFrame(QObject *frame)
{
    if (m_testPreviewFrame != frame)
        m_testPreviewFrame = frame;
}

// ---- device lists and choices ----

QStringList DeviceController::displayOrder(const QHash<QString, QString> &devices)
{
    // A QHash has no fixed order, so the ids are sorted first to give the same list every time.
    // Devices with a virtual name then move to the end.
    QStringList ids = devices.keys();
    if (ids.size() < 2)
        return ids;
    std::sort(ids.begin(), ids.end());
    ClientContext *client = ClientContext::instance();
    const QStringList virtualNames = client ? client->getVirtualDeviceNames() : QStringList();
    if (virtualNames.isEmpty())
        return ids;
    const auto isVirtual = [&](const QString &id) {
        // Only the device's name is lowered here, so a configured part must be in lower case to
        // match.
        const QString name = devices.value(id).toLower();
        return std::any_of(virtualNames.cbegin(), virtualNames.cend(),
                           [&](const QString &part) { return name.contains(part); });
    };
    // The stable partition keeps the sorted order within both groups: with ids a, b, c and a
    // virtual, the result is b, c, a.
    std::stable_partition(ids.begin(), ids.end(), [&](const QString &id) { return !isVirtual(id); });
    return ids;
}

QStringList DeviceController::cameraIds() const
{
    return displayOrder(cameras);
}

QStringList DeviceController::microphoneIds() const
{
    return displayOrder(microphones);
}

QStringList DeviceController::speakerIds() const
{
    return displayOrder(speakers);
}

namespace {

// Gives one name per id at the same index; an id that is not listed yields an empty name, so the
// two lists stay aligned.
QStringList namesOf(const QHash<QString, QString> &devices, const QStringList &ids)
{
    QStringList names;
    names.reserve(ids.size());
    for (const QString &id : ids)
        names.append(devices.value(id));
    return names;
}

} // namespace

QStringList DeviceController::cameraNames(const QStringList &ids) const
{
    return namesOf(cameras, ids);
}

QStringList DeviceController::microphoneNames(const QStringList &ids) const
{
    return namesOf(microphones, ids);
}

QStringList DeviceController::speakerNames(const QStringList &ids) const
{
    return namesOf(speakers, ids);
}

QString DeviceController::pickCamera() const
{
    // Three rounds in display order: a camera that never failed to open, then one without a
    // current error, then simply the first. The result is therefore empty only when there is no
    // camera at all.
    const QStringList ordered = cameraIds();
    if (ordered.isEmpty())
        return QString();
    QString id = firstAccepted(ordered, [this](const QString &c) { return !openFailedCameras.contains(c); });
    if (id.isEmpty())
        id = firstAccepted(ordered, [this](const QString &c) { return !cameraErrors.contains(c); });
    return id.isEmpty() ? ordered.first() : id;
}

void DeviceController::refreshDevices()
{
    // Reads all three lists, then replaces each choice that is no longer listed, and emits only
    // after that. A slot of any of the signals below thus finds all three choices settled.
    qDebug() << "DeviceController::refreshDevices";
    StreamContext::refreshDevices();
    cameras = StreamContext::getCameraDevices();
    microphones = StreamContext::getMicDevices();
    speakers = StreamContext::getAudioPlayerDevices();
    // The remembered camera got the DirectShow prefix at start; SDKs whose camera ids carry none
    // (the machine's V4L2 nodes, the test source) still find it under its own id.
    if (!cameras.contains(m_currentCameraId) && m_currentCameraId.startsWith(kCameraPrefix) &&
        cameras.contains(m_currentCameraId.mid(kCameraPrefix.size())))
        m_currentCameraId = m_currentCameraId.mid(kCameraPrefix.size());
    // Taken after the prefix was cut off, so that the same camera under its shorter id is not
    // announced as a change.
    const QString oldCamera = m_currentCameraId;
    const QString oldMicrophone = m_currentMicrophoneId;

    if (m_currentCameraId.isEmpty() || !cameras.contains(m_currentCameraId)) {
        // The bare prefix means that nothing was remembered, and logFallback() stays silent for an
        // empty id.
        const QString gone = m_currentCameraId == kCameraPrefix ? QString() : m_currentCameraId;
        setCurrentCameraId(pickCamera());
        logFallback("camera", gone, m_currentCameraId);
        // The replacement has not been tested, so isDeviceTestNeeded() asks for a new test, unless
        // testing is skipped. A kind this user does not need leaves the flag alone.
        if (usesCamera())
            devicesChecked = false;
    }
    if (!microphones.contains(m_currentMicrophoneId)) {
        const QString gone = m_currentMicrophoneId;
        const QStringList ordered = microphoneIds();
        setCurrentMicrophoneId(ordered.isEmpty() ? QString() : ordered.first());
        logFallback("microphone", gone, m_currentMicrophoneId);
        if (usesMicrophone())
            devicesChecked = false;
    }
    if (!speakers.contains(m_currentSpeakerId)) {
        const QString gone = m_currentSpeakerId;
        // The speaker the stream context currently uses is preferred; the first in display order
        // is taken only when that one is not listed.
        QString speaker = StreamContext::getCurrentSpeaker();
        if (!speakers.contains(speaker)) {
            const QStringList ordered = speakerIds();
            speaker = ordered.isEmpty() ? QString() : ordered.first();
        }
        setCurrentSpeakerId(speaker);
        logFallback("speaker", gone, m_currentSpeakerId);
        if (usesSpeaker())
            devicesChecked = false;
    }
    devicesRefreshed = true;
    // The speaker is announced on each refresh, even unchanged, whereas the camera and microphone
    // signals need a different id.
    if (usesSpeaker())
        emit signal_speakerChanged(m_currentSpeakerId);
    if (usesCamera() && m_currentCameraId != oldCamera)
        emit signal_cameraChanged(m_currentCameraId);
    if (usesMicrophone() && m_currentMicrophoneId != oldMicrophone)
        emit signal_microphoneChanged(m_currentMicrophoneId);
    // Emitted directly and not through sendCameraStatus(), so listeners here get the status
    // outside a class room too, and nothing goes to the stream session.
    if (usesCamera())
        emit signal_streamDeviceStatusUpdated(currentUserId(), StreamTypeVideo, StreamDeviceStatus(cameraStatus()));
    if (usesMicrophone())
        emit signal_streamDeviceStatusUpdated(currentUserId(), StreamTypeAudio,
                                              StreamDeviceStatus(microphoneStatus()));
}

void DeviceController::logFallback(const char *kind, const QString &gone, const QString &taken)
{
    // A first start remembers nothing: only a device that was chosen and has left is worth a line.
    if (!gone.isEmpty())
        qInfo().noquote() << QStringLiteral("DeviceController::refreshDevices: the remembered %1 \"%2\" is gone, using \"%3\"")
                                 .arg(QLatin1String(kind), loggedMessage(gone), loggedMessage(taken));
}

void DeviceController::storeChoice(QString &current, QStringList &errors, const QString &key, const QString &id)
{
    // Choosing the current device again must not wipe its error or its test result.
    if (id == current)
        return;
    // Needs the old id, so it comes before the assignment: the old device's test result is
    // dropped, and below it the new device's error.
    testResults.remove(current);
    current = id;
    errors.removeAll(id);
    setRuntimeValue(key, id);
}

// Stores the choice without a signal. Event handlers and refreshes use this one and announce the
// outcome themselves; setCurrentCamera() is the variant that emits.
void DeviceController::setCurrentCameraId(const QString &id)
{
    storeChoice(m_currentCameraId, cameraErrors, QStringLiteral("lastCameraId"), id);
}

void DeviceController::setCurrentMicrophoneId(const QString &id)
{
    storeChoice(m_currentMicrophoneId, microphoneErrors, QStringLiteral("lastMicId"), id);
}

void DeviceController::setCurrentSpeakerId(const QString &id)
{
    storeChoice(m_currentSpeakerId, speakerErrors, QStringLiteral("lastSpeakerId"), id);
}

void DeviceController::setCurrentCamera(const QString &id)
{
    if (id == m_currentCameraId || !usesCamera())
        return;
    // The failure and the status are read before the switch, because storing the new id changes
    // both. Leaving a failed camera, for example, takes the status from 4 to 1, and the difference
    // is what triggers sendCameraStatus() below.
    const bool wasFailed = cameraErrors.contains(m_currentCameraId);
    const int statusBefore = cameraStatus();
    setCurrentCameraId(id);
    cameraErrors.clear();
    // An explicit choice gives the camera a fresh chance, so pickCamera() no longer avoids it.
    openFailedCameras.removeAll(id);
    // After a failed camera the new one is announced as added, like a device just plugged in;
    // otherwise as an ordinary change.
    if (wasFailed)
        emit signal_deviceStateChanged(StreamDeviceTypeCamera, id, StreamDeviceWorkingStateAdded);
    else
        emit signal_cameraChanged(id);
    if (cameraStatus() != statusBefore)
        sendCameraStatus();
}

void DeviceController::setCurrentMicrophone(const QString &id)
{
    if (id == m_currentMicrophoneId || !usesMicrophone())
        return;
    setCurrentMicrophoneId(id);
    microphoneErrors.clear();
    emit signal_microphoneChanged(id);
}

void DeviceController::setCurrentSpeaker(const QString &id)
{
    if (id == m_currentSpeakerId || !usesSpeaker())
        return;
    setCurrentSpeakerId(id);
    speakerErrors.clear();
    emit signal_speakerChanged(id);
}

namespace {

// Whether a non-assistant uses the kind in this class: the teacher and every class but the large
// and interactive ones always; in a large class with co-hosting a student, or anybody while no
// backup mix stream runs.
bool usesInputKind(const QString &kind)
{
    const User *user = currentUser();
    const int mode = classMode();
    // Even where the role allows a device, the stream context has the last word on whether the
    // kind is supported.
    if ((user && user->isTeacher()) || (mode != 3 && mode != 1000))
        return StreamContext::supportsDeviceTestItem(kind);
    ClientContext *client = ClientContext::instance();
    const ClassEntry *entry = client ? client->getCurrentClass() : nullptr;
    if (mode == 3 && entry && entry->needLianMai()
        && (configValue(QStringLiteral("backupMixStream")) != QLatin1String("true") || (user && user->isStudent())))
        return StreamContext::supportsDeviceTestItem(kind);
    // Reached by non-teachers in mode 1000, and in mode 3 when there is no co-hosting or when a
    // backup mix stream runs and the user is no student.
    return false;
}

} // namespace

bool DeviceController::usesCamera()
{
    const User *user = currentUser();
    return !(user && user->isAssistant()) && usesInputKind(QStringLiteral("camera"));
}

bool DeviceController::usesMicrophone()
{
    // An assistant speaks only in a one-to-one class while the voice watch is on.
    const User *user = currentUser();
    if (user && user->isAssistant() && !(classMode() == 1 && voiceWatch))
        return false;
    return usesInputKind(QStringLiteral("microphone"));
}

// No rule on role or class mode applies: listening concerns everybody.
bool DeviceController::usesSpeaker()
{
    return StreamContext::supportsDeviceTestItem(QStringLiteral("speaker"));
}

QStringList DeviceController::usedDeviceTypes()
{
    QStringList kinds;
    if (usesCamera())
        kinds << QStringLiteral("camera");
    if (usesMicrophone())
        kinds << QStringLiteral("microphone");
    if (usesSpeaker())
        kinds << QStringLiteral("speaker");
    return kinds;
}

QString DeviceController::speakerTestAudioFile()
{
    return getApplicationDirPath() + QStringLiteral("/speaker_test.wav");
}

// ---- errors and tests ----

void DeviceController::clearCameraError()
{
    if (!cameraErrors.contains(m_currentCameraId))
        return;
    // Both lists must forget the camera: cameraErrors decides the status, openFailedCameras the
    // order of preference in pickCamera(). The status is then 1, or 2 while the video is muted.
    cameraErrors.removeAll(m_currentCameraId);
    openFailedCameras.removeAll(m_currentCameraId);
    sendCameraStatus();
}

void DeviceController::recheckDevices()
{
    // Comes first because it may replace the current devices; the errors removed below are those
    // of the devices chosen afterwards. A device that still fails returns to its list through
    // onDeviceError().
    refreshDevices();
    if (cameraErrors.contains(m_currentCameraId)) {
        cameraErrors.removeAll(m_currentCameraId);
        openFailedCameras.removeAll(m_currentCameraId);
        if (classRoomEntered && usesCamera())
            emit signal_deviceStateChanged(StreamDeviceTypeCamera, m_currentCameraId, StreamDeviceWorkingStateAdded);
    }
    microphoneErrors.removeAll(m_currentMicrophoneId);
    speakerErrors.removeAll(m_currentSpeakerId);
    // Sent outside a class room too, unlike the camera's added event above and the statuses below.
    emit signal_deviceStateChanged(StreamDeviceTypeAll, QString(), StreamDeviceWorkingStateGeneral);
    if (classRoomEntered) {
        if (usesCamera())
            sendCameraStatus();
        if (usesMicrophone())
            sendMicrophoneStatus();
    }
}

void DeviceController::setDevicesChecked(bool checked)
{
    devicesChecked = checked;
    // Only unchecking drops the results; marking the devices as checked keeps them for display or
    // later use by the caller.
    if (!checked)
        testResults.clear();
}

bool DeviceController::isDeviceTestNeeded()
{
    // The skip wins over everything else, even a missing or failing device, and lasts until the
    // class room is left.
    if (deviceTestSkipped)
        return false;
    if (!devicesChecked)
        return true;
    if (usesCamera()) {
        // The stored list answers whether there is a camera at all, a fresh reading whether the
        // chosen one is still there. A camera that vanished without an event is noticed this way.
        if (cameras.isEmpty() || !StreamContext::getCameraDevices().contains(m_currentCameraId)
            || cameraErrors.contains(m_currentCameraId))
            return true;
    }
    if (usesMicrophone()) {
        if (microphones.isEmpty() || !StreamContext::getMicDevices().contains(m_currentMicrophoneId)
            || microphoneErrors.contains(m_currentMicrophoneId))
            return true;
    }
    if (usesSpeaker()) {
        // An empty speaker id passes as long as speakers are listed; an empty camera or microphone
        // id is found in no list and so asks for a test.
        if (speakers.isEmpty()
            || (!m_currentSpeakerId.isEmpty() && !StreamContext::getAudioPlayerDevices().contains(m_currentSpeakerId))
            || speakerErrors.contains(m_currentSpeakerId))
            return true;
    }
    return false;
}

// ---- device events ----

StreamDeviceWorkingState DeviceController::lossOrFailure(QHash<QString, QString> &devices, QStringList &errors,
                                                         QHash<QString, QString> (*fresh)(), const QString &id,
                                                         StreamDeviceWorkingState state)
{
    // A listed device that went (2) or fails (3, 4): the list is read again; a failing device
    // that is gone counts as removed.
    const bool failing = state == StreamDeviceWorkingStateDisabled || state == StreamDeviceWorkingStateNotPresent;
    // Events about a device that is not listed, and other states, end here as Unknown, which
    // onDeviceStateChanged() does not announce.
    if ((state != StreamDeviceWorkingStateRemoved && !failing) || !devices.contains(id))
        return StreamDeviceWorkingStateUnknown;
    // The reference is the controller's own list, so the caller sees the fresh devices on return
    // and can pick a replacement from them.
    devices = fresh();
    if (!devices.contains(id))
        return StreamDeviceWorkingStateRemoved;
    // Reported as removed but still listed after the fresh reading: nothing really happened.
    if (!failing)
        return StreamDeviceWorkingStateUnknown;
    // The device is present but fails, so it stays listed and is marked as faulty, and the
    // incoming state is passed on.
    addOnce(errors, id);
    return state;
}

StreamDeviceWorkingState DeviceController::onCameraStateChanged(QString cameraId, StreamDeviceWorkingState state)
{
    StreamDeviceWorkingState result = StreamDeviceWorkingStateUnknown;
    switch (state) {
    case StreamDeviceWorkingStateAdded:
        // An added event for a listed camera without an error is a repetition and gives Unknown. A
        // camera with an error may be reported as added again, which counts as its recovery.
        if (!cameras.contains(cameraId) || cameraErrors.contains(cameraId)) {
            cameras = StreamContext::getCameraDevices();
            if (cameras.contains(cameraId)) {
                result = StreamDeviceWorkingStateAdded;
                // The only camera becomes the current one without asking.
                if (cameras.size() == 1)
                    setCurrentCameraId(cameraId);
                // A working newcomer replaces a failing current camera: with A current and in
                // cameraErrors, plugging in B makes B current and empties the errors. While A
                // works, B is merely listed.
                if (cameraErrors.contains(m_currentCameraId) && m_currentCameraId != cameraId) {
                    setCurrentCameraId(cameraId);
                    cameraErrors.clear();
                }
            }
        }
        // Done even when the camera is not listed after the fresh reading, so that no stale error
        // outlives the event.
        cameraErrors.removeAll(cameraId);
        openFailedCameras.removeAll(cameraId);
        break;
    default:
        result = lossOrFailure(cameras, cameraErrors, &StreamContext::getCameraDevices, cameraId, state);
        break;
    }
    if (result == StreamDeviceWorkingStateRemoved) {
        cameraErrors.removeAll(cameraId);
        openFailedCameras.removeAll(cameraId);
        // lossOrFailure() has already read the list again, so pickCamera() cannot return the
        // removed camera; it returns an empty id when that was the last one.
        if (cameraId == m_currentCameraId)
            setCurrentCameraId(pickCamera());
    }
    return result;
}

StreamDeviceWorkingState DeviceController::onAudioDeviceStateChanged(AudioDevices kind, const QString &id,
                                                                     StreamDeviceWorkingState state)
{
    // Microphones and speakers follow the same steps; the references and method pointers below
    // select which list, errors and setter are used.
    const bool microphone = kind == AudioDevices::Microphones;
    QHash<QString, QString> &devices = microphone ? microphones : speakers;
    QStringList &errors = microphone ? microphoneErrors : speakerErrors;
    const auto fresh = microphone ? &StreamContext::getMicDevices : &StreamContext::getAudioPlayerDevices;
    const auto choose = microphone ? &DeviceController::setCurrentMicrophoneId : &DeviceController::setCurrentSpeakerId;
    StreamDeviceWorkingState result = StreamDeviceWorkingStateUnknown;
    switch (state) {
    case StreamDeviceWorkingStateAdded:
        // Simpler than for cameras: a listed device is never reported as added again, and a
        // newcomer becomes current only when it is the sole device, even if the current one fails.
        if (!devices.contains(id)) {
            devices = fresh();
            if (devices.contains(id)) {
                result = StreamDeviceWorkingStateAdded;
                if (devices.size() == 1)
                    (this->*choose)(id);
            }
        }
        errors.removeAll(id);
        break;
    default:
        result = lossOrFailure(devices, errors, fresh, id, state);
        break;
    }
    if (result == StreamDeviceWorkingStateRemoved) {
        if (id == (microphone ? m_currentMicrophoneId : m_currentSpeakerId)) {
            // The first in display order replaces the lost device, so a virtual one is taken only
            // when nothing else is left.
            const QStringList ordered = displayOrder(devices);
            (this->*choose)(ordered.isEmpty() ? QString() : ordered.first());
        }
        errors.removeAll(id);
    }
    return result;
}

StreamDeviceWorkingState DeviceController::onMicrophoneStateChanged(QString micId, StreamDeviceWorkingState state)
{
    return onAudioDeviceStateChanged(AudioDevices::Microphones, micId, state);
}

StreamDeviceWorkingState DeviceController::onSpeakerStateChanged(QString speakerId, StreamDeviceWorkingState state)
{
    return onAudioDeviceStateChanged(AudioDevices::Speakers, speakerId, state);
}

// The handlers called here update lists and choices and return what really happened; that result,
// not the incoming state, is announced. If the current camera is unplugged in a class, a
// replacement is chosen first, then Removed goes out with the old id, then the status: 1 with an
// unmuted working replacement, 3 with no camera left.
void DeviceController::onDeviceStateChanged(StreamDeviceType deviceType, QString deviceId,
                                            StreamDeviceWorkingState state)
{
    StreamDeviceWorkingState result = StreamDeviceWorkingStateUnknown;
    if (deviceType == StreamDeviceTypeCamera) {
        result = onCameraStateChanged(deviceId, state);
    } else if (deviceType == StreamDeviceTypeMicrophone) {
        result = onMicrophoneStateChanged(deviceId, state);
    } else if (deviceType == StreamDeviceTypeSpeaker) {
        result = onSpeakerStateChanged(deviceId, state);
    } else if (deviceType == StreamDeviceTypeAll && state == StreamDeviceWorkingStateGeneral) {
        // A general event names no device, so all lists are read again and each choice is checked
        // against its own.
        cameras = StreamContext::getCameraDevices();
        microphones = StreamContext::getMicDevices();
        speakers = StreamContext::getAudioPlayerDevices();
        // A camera with an error is replaced here even though it is still listed; a microphone is
        // replaced only when it is missing.
        if (m_currentCameraId.isEmpty() || !cameras.contains(m_currentCameraId)
            || cameraErrors.contains(m_currentCameraId))
            setCurrentCameraId(pickCamera());
        // Both replacements, microphone and speaker, follow the display order, so that they do not
        // depend on the order in which the hash happens to hold the devices.
        if (m_currentMicrophoneId.isEmpty() || !microphones.contains(m_currentMicrophoneId)) {
            const QStringList ordered = microphoneIds();
            setCurrentMicrophoneId(ordered.isEmpty() ? QString() : ordered.first());
        }
        if (!m_currentSpeakerId.isEmpty() && !speakers.contains(m_currentSpeakerId)) {
            const QStringList ordered = speakerIds();
            m_currentSpeakerId = ordered.isEmpty() ? QString() : ordered.first();
        }
        result = StreamDeviceWorkingStateGeneral;
    }
    // Reported before the return below, so events that turn out to mean nothing are reported too,
    // with both the incoming state and the result.
    reportDeviceEvent(deviceType, state, result);
    if (result == StreamDeviceWorkingStateUnknown)
        return;
    const bool camera = deviceType == StreamDeviceTypeCamera || deviceType == StreamDeviceTypeAll;
    const bool microphone = deviceType == StreamDeviceTypeMicrophone || deviceType == StreamDeviceTypeAll;
    // Inside the stream room the in-class signals are used and the statuses go to the session;
    // before that, the separate out-of-class signals carry the same data to local listeners only.
    if (streamRoomEntered) {
        emit signal_deviceStateChanged(deviceType, deviceId, result);
        if (camera)
            sendCameraStatus();
        if (microphone)
            sendMicrophoneStatus();
        return;
    }
    emit signal_outClassDeviceStateChanged(deviceType, deviceId, result);
    if (camera)
        emit signal_outClassStreamDeviceStatusUpdated(currentUserId(), StreamTypeVideo,
                                                      StreamDeviceStatus(cameraStatus()));
    if (microphone)
        emit signal_outClassStreamDeviceStatusUpdated(currentUserId(), StreamTypeAudio,
                                                      StreamDeviceStatus(microphoneStatus()));
}

void DeviceController::reportDeviceEvent(StreamDeviceType type, StreamDeviceWorkingState incoming,
                                         StreamDeviceWorkingState result)
{
    // The name belongs to the device that is current after the event was handled; after the loss
    // of the current camera it is the replacement's. For an event about all devices it stays
    // empty.
    QString name;
    if (type == StreamDeviceTypeCamera)
        name = cameraName(m_currentCameraId);
    else if (type == StreamDeviceTypeMicrophone)
        name = microphoneName(m_currentMicrophoneId);
    else if (type == StreamDeviceTypeSpeaker)
        name = speakerName(m_currentSpeakerId);
    reportDeviceChanged(type, name, incoming, result);
}

void DeviceController::onDeviceError(int errorCode, QString errorMessage)
{
    qDebug().noquote() << "DeviceController::onDeviceError: errorCode=" + QString::number(errorCode)
                              + ", errorString=" + loggedMessage(errorMessage);
    // The error carries no device id, so it is booked on the current device: code 2 on the camera,
    // 3 on the microphone, 4 on the speaker.
    if (errorCode == 2) {
        addOnce(openFailedCameras, m_currentCameraId);
        // Only the first failure is announced; further ones find the camera in the list already
        // and merely pass on the error signal at the end.
        if (!m_currentCameraId.isEmpty() && !cameraErrors.contains(m_currentCameraId)) {
            cameraErrors.append(m_currentCameraId);
            const bool onJoin = StreamContext::testDevicesOnJoin();
            // With devices tested on join, being in the class room is enough. Otherwise the
            // announcement waits for the stream room, where setStreamRoomEntered() makes it.
            if (usesCamera() && ((classRoomEntered && onJoin) || (streamRoomEntered && !onJoin))) {
                emit signal_deviceStateChanged(StreamDeviceTypeCamera, m_currentCameraId,
                                               StreamDeviceWorkingStateNotPresent);
                sendCameraStatus();
            }
        }
    } else if (errorCode == 3) {
        if (!m_currentMicrophoneId.isEmpty())
            addOnce(microphoneErrors, m_currentMicrophoneId);
    } else if (errorCode == 4) {
        if (!m_currentSpeakerId.isEmpty())
            addOnce(speakerErrors, m_currentSpeakerId);
    }
    // Sent for each error, codes not handled above included.
    emit signal_deviceError(errorCode, errorMessage);
}

// ---- statuses ----

bool DeviceController::isSelf(const QString &userId) const
{
    // An empty id stands for the local user throughout this class, which is why the handlers of
    // incoming commands turn empty ids away first.
    return userId.isEmpty() || userId == currentUserId();
}

int DeviceController::cameraStatus(const QString &userId) const
{
    // A remote user without a record counts as working (1), and asking creates no record.
    if (!isSelf(userId)) {
        const UserDevice *record = userDevices.value(userId);
        return record ? record->videoStatus : 1;
    }
    // The order of the checks sets the precedence: no camera (3), muted (2), failing (4), working
    // (1). A failing camera that is also muted therefore reports 2, and its error shows only after
    // unmuting.
    if (m_currentCameraId.isEmpty())
        return 3;
    if (videoMuted)
        return 2;
    return cameraErrors.contains(m_currentCameraId) ? 4 : 1;
}

int DeviceController::microphoneStatus(const QString &userId) const
{
    if (!isSelf(userId)) {
        const UserDevice *record = userDevices.value(userId);
        return record ? record->audioStatus : 1;
    }
    // The same precedence as for the camera, with audioMuted in the place of videoMuted.
    if (m_currentMicrophoneId.isEmpty())
        return 3;
    if (audioMuted)
        return 2;
    return microphoneErrors.contains(m_currentMicrophoneId) ? 4 : 1;
}

int DeviceController::speakerStatus() const
{
    if (m_currentSpeakerId.isEmpty())
        return 3;
    return speakerErrors.contains(m_currentSpeakerId) ? 4 : 1;
}

QString DeviceController::cameraStreamId() const
{
    const ClassController *controller = classController();
    if (!controller)
        return QString();
    // Large classes (mode 3) take their stream ids from other getters of the class controller;
    // secondStreamId() makes the same distinction.
    return classMode() == 3 ? controller->getStreamId1() : controller->getCameraStreamId();
}

QString DeviceController::secondStreamId() const
{
    const ClassController *controller = classController();
    if (!controller)
        return QString();
    return classMode() == 3 ? controller->getStreamId4() : controller->getSecondStreamId();
}

void DeviceController::sendCameraStatus()
{
    // Outside a class room nobody is told: neither the session nor, through the signal, the local
    // listeners.
    if (!classRoomEntered)
        return;
    const StreamDeviceStatus status = StreamDeviceStatus(cameraStatus());
    // A mirrored remote user's status is that user's own to announce, never on this client's stream.
    StreamSession *session = remote ? nullptr : StreamSession::instance();
    if (session)
        session->updateStreamDeviceStatus(cameraStreamId(), StreamTypeVideo, status);
    // Emitted even without a session, so the local display follows in any case.
    emit signal_streamDeviceStatusUpdated(currentUserId(), StreamTypeVideo, status);
}

void DeviceController::sendMicrophoneStatus()
{
    if (!classRoomEntered)
        return;
    const StreamDeviceStatus status = StreamDeviceStatus(microphoneStatus());
    // As for the camera: a mirrored remote user's status never goes out on this client's streams.
    if (StreamSession *session = remote ? nullptr : StreamSession::instance()) {
        session->updateStreamDeviceStatus(cameraStreamId(), StreamTypeAudio, status);
        const ClassController *controller = classController();
        // A second stream in use carries its own audio status, so it gets the same one; otherwise
        // the two would contradict each other.
        if (controller && controller->usesSecondStream())
            session->updateStreamDeviceStatus(secondStreamId(), StreamTypeAudio, status);
    }
    emit signal_streamDeviceStatusUpdated(currentUserId(), StreamTypeAudio, status);
}

// ---- system mute ----

bool DeviceController::isSystemMicrophoneMuted()
{
    return StreamContext::isMicrophoneMute();
}

bool DeviceController::isSystemSpeakerMuted()
{
    return StreamContext::isSpeakerMute();
}

bool DeviceController::isAppAudioMuted()
{
    return StreamContext::isApplicationMute();
}

void DeviceController::restoreAudioDevices()
{
    StreamContext::setCurrentSpeaker(m_currentSpeakerId);
    StreamContext::setMicrophoneMute(false);
    StreamContext::setSpeakerMute(false);
    StreamContext::setApplicationMute(false);
}

void DeviceController::unmuteCurrentMicrophone()
{
    StreamContext::setMicrophoneMute(false);
}

void DeviceController::unmuteCurrentSpeaker()
{
    StreamContext::setSpeakerMute(false);
}

void DeviceController::unmuteAppAudio()
{
    StreamContext::setApplicationMute(false);
}

void DeviceController::muteCurrentSpeaker()
{
    StreamContext::setSpeakerMute(true);
}

// The system's mute is only passed on. It leaves audioMuted, the mute within the class, untouched
// and changes no announced status, and the speaker and application handlers below do likewise.
void DeviceController::onMicrophoneMuteChanged(bool muted)
{
    emit signal_microphoneMuteChanged(muted);
}

void DeviceController::onSpeakerMuteChanged(bool muted)
{
    emit signal_speakerMuteChanged(muted);
}

void DeviceController::onApplicationMuteChanged(bool muted)
{
    emit signal_appAudioMuteChanged(muted);
}

// ---- microphone switch and mutes ----

void DeviceController::enableMicrophone(bool enable)
{
    qDebug() << "micsound:enableMicrophone:" << enable;
    if (enable == microphoneEnabled)
        return;
    // Independent of audioMuted: isMicrophoneOn() needs the switch on and the mute off.
    microphoneEnabled = enable;
    emit signal_microphoneEnabled(enable);
}

UserDevice *DeviceController::userDeviceOf(const QString &userId)
{
    // A reference to the map's own slot: operator[] inserts a null pointer for a new user, and it
    // is filled at once, so later loops can use the records without a null check. The map owns the
    // result.
    UserDevice *&record = userDevices[userId];
    if (!record)
        record = new UserDevice;
    return record;
}

void DeviceController::saveUserDevices()
{
    DeviceStateSaver::saveDataToDB(userDevices);
}

// Sends and saves regardless of what the record already says; changeAudioMute() is the path that
// first looks for a difference.
void DeviceController::sendRemoteAudioMute(const QString &userId, bool muted, bool forAll)
{
    applyRemoteAudioMute(userId, muted, forAll);
    saveUserDevices();
}

void DeviceController::applyRemoteAudioMute(const QString &userId, bool muted, bool forAll)
{
    // The record is updated even without a session, so the wanted state is kept though nothing can
    // be sent.
    userDeviceOf(userId)->setAudioMuted(muted, forAll);
    if (StreamSession *session = StreamSession::instance())
        session->muteAudio(userId, muted, forAll);
}

bool DeviceController::muteAudio(bool muted, const QString &userId, bool, bool forAll)
{
    // The local flags are not part of the saved map, so muting oneself writes nothing.
    if (changeAudioMute(muted, userId, forAll))
        saveUserDevices();
    return true;
}

// Returns whether a remote record changed and leaves saving to the caller, so that muteAllAudio()
// can change many users and write once.
bool DeviceController::changeAudioMute(bool muted, const QString &userId, bool forAll)
{
    bool recordChanged = false;
    if (isSelf(userId)) {
        // A change from an individual to a class-wide mute counts as well, even with the same
        // muted value. audioStateForced announces the state although nothing differs.
        if (audioStateForced || muted != audioMuted || forAll != audioMutedForAll) {
            audioMuted = muted;
            audioMutedForAll = forAll;
            sendMicrophoneStatus();
            emit signal_audioMuted(muted);
        }
    } else {
        const UserDevice *record = userDevices.value(userId);
        // A command goes out when there is no record, the value differs or the true state is
        // unknown. A difference in forAll alone sends nothing; muteAllAudio() sets that flag on
        // the records itself.
        if (!record || record->audioMuted != muted || record->audioStateUnknown) {
            applyRemoteAudioMute(userId, muted, forAll);
            recordChanged = true;
        }
    }
    // Each request is reported while a user is signed in, whether or not it changed anything.
    if (currentUser()) {
        reportKeyTipParams(ReportModule::common, KeyTipCode::common4, QStringLiteral("toggle_mic_student"),
                               {{QStringLiteral("studentid"), userId},
                                {QStringLiteral("btnname"), muted ? QStringLiteral("off") : QStringLiteral("on")}},
                               0,
                               (muted ? QStringLiteral("toggleMic-close-student:")
                                      : QStringLiteral("toggleMic-open-student:"))
                                   + userId);
    }
    return recordChanged;
}

bool DeviceController::muteVideo(bool muted, const QString &userId, bool showHint)
{
    qDebug().noquote() << "DeviceController::muteVideo:" << muted << "userId:" + loggedMessage(userId);
    if (isSelf(userId)) {
        if (muted != videoMuted) {
            videoMuted = muted;
            sendCameraStatus();
            emit signal_videoMuted(muted);
        }
        return true;
    }
    // Looked up without creating a record, so a refused request leaves no trace in the map.
    const UserDevice *known = userDevices.value(userId);
    const int status = known ? known->videoStatus : 0;
    // Going by the text keys, 5 means the student denied the camera and 6 that the student's app
    // is in the background. Neither can be changed from here: the request fails, with a hint if
    // wanted, and the record stays as it was.
    if (status == 5 || status == 6) {
        if (showHint) {
            QString key;
            if (status == 5)
                key = muted ? QStringLiteral("studentvideodenyclose") : QStringLiteral("studentvideodeny");
            else
                key = muted ? QStringLiteral("studentvideobackgroundclose") : QStringLiteral("studentvideobackground");
            showToast(AutoCloseToast, UISettings::instance()->getString(key, QString()), 3000);
        }
        return false;
    }
    UserDevice *record = userDeviceOf(userId);
    // Only a difference is sent to the session, but the call succeeds either way.
    if (muted != record->videoMuted) {
        record->setVideoMuted(muted);
        if (StreamSession *session = StreamSession::instance())
            session->muteRemoteVideo(userId, muted);
    }
    return true;
}

void DeviceController::muteAllAudio(bool muted)
{
    const User *user = currentUser();
    if (!user)
        return;
    UserManager *users = UserManager::instance();
    // Only joined users are sent a command, and never the local one.
    for (const QString &id : users->getUserIds()) {
        if (id.isEmpty() || id == user->getId())
            continue;
        const UserState *state = users->findUserState(id);
        // One save of the whole map below, not one a student: each save writes every record.
        if (state && state->isJoined())
            changeAudioMute(muted, id, true);
    }
    // Answers isAudioMuted() for users without a record, such as a student who joins after the
    // class was muted.
    allMuted = muted;
    // Also reaches records of users who have not joined, to whom nothing was sent, and marks as
    // class-wide those that the loop above left alone because they already had the wanted value.
    for (UserDevice *record : qAsConst(userDevices))
        record->setAudioMuted(muted, true);
    saveUserDevices();
}

void DeviceController::updateAudioMuteState(const QString &userId, bool muted)
{
    qDebug().noquote() << "DeviceController::updateAudioMuteState,userid:" + loggedMessage(userId) << ",muted:"
                       << muted;
    // Takes over a state that is already in force, so no mute command goes to the session, for
    // oneself or for others.
    if (isSelf(userId)) {
        qDebug() << "DeviceController::updateAudioMuteState,change self state";
        audioMuted = muted;
        audioMutedForAll = false;
        emit signal_streamDeviceStatusUpdated(userId, StreamTypeAudio, StreamDeviceStatus(microphoneStatus()));
        return;
    }
    const UserDevice *record = userDevices.value(userId);
    // A matching record needs no save and no signal, unless its state was unknown and is confirmed
    // only now.
    if (record && record->audioMuted == muted && !record->audioStateUnknown)
        return;
    qDebug() << "DeviceController::updateAudioMuteState,change ohters state";
    // The mute concerns this one user, so the class-wide mark is taken off.
    userDeviceOf(userId)->setAudioMuted(muted, false);
    saveUserDevices();
    emit signal_streamDeviceStatusUpdated(userId, StreamTypeAudio, StreamDeviceStatus(microphoneStatus(userId)));
}

void DeviceController::syncMuteAudioStateToStudent(const QString &userId)
{
    // Both values are read now and sent on the next turn of the event loop, so a change in between
    // does not alter what is sent. With this controller as the timer's context, its destruction
    // cancels the call.
    const bool muted = isAudioMuted(userId);
    const bool forAll = isAudioMutedForAll(userId);
    QTimer::singleShot(0, this, [this, userId, muted, forAll] { delaySyncMuteAudioStateToStudent(userId, muted, forAll); });
}

void DeviceController::delaySyncMuteAudioStateToStudent(QString userId, bool muted, bool mutedForAll)
{
    qDebug().noquote() << "DeviceController::delaySyncMuteAudioStateToStudent userid:" + loggedMessage(userId)
                       << ",muted:" << muted << ",mutedForAll:" << mutedForAll;
    const User *user = currentUser();
    // Checked at the time of sending, as the user may have changed since the call was queued. Only
    // a teacher imposes a state on others.
    if (!user || !user->isTeacher() || userId.isEmpty())
        return;
    // Goes round changeAudioMute(), which would send nothing here: the student must be told even
    // when the record already holds the same value.
    sendRemoteAudioMute(userId, muted, mutedForAll);
}

bool DeviceController::isAudioMuted(const QString &userId) const
{
    if (isSelf(userId))
        return audioMuted;
    // A record outranks the class-wide state: after muting all, a student unmuted individually has
    // a record saying false and counts as unmuted.
    if (const UserDevice *record = userDevices.value(userId))
        return record->audioMuted;
    if (allMuted)
        return true;
    // Without a record or a mute of all, users count as muted only in mode 4 with smallClassMode
    // set to "super".
    return classMode() == 4 && configValue(QStringLiteral("smallClassMode")) == QLatin1String("super");
}

bool DeviceController::isAudioMutedForAll(const QString &userId) const
{
    if (isSelf(userId))
        return audioMutedForAll;
    if (const UserDevice *record = userDevices.value(userId))
        return record->audioMutedForAll;
    return audioMutedForAll;
}

bool DeviceController::isVideoMuted(const QString &userId) const
{
    if (isSelf(userId))
        return videoMuted;
    const UserDevice *record = userDevices.value(userId);
    // Without a record the video counts as not muted; there is no class-wide video state to fall
    // back on.
    return record && record->videoMuted;
}

bool DeviceController::isMicrophoneOn() const
{
    // A failing microphone still counts as on; its error appears in microphoneStatus() only.
    return !m_currentMicrophoneId.isEmpty() && microphoneEnabled && !audioMuted;
}

bool DeviceController::isCameraOn() const
{
    return !m_currentCameraId.isEmpty() && cameraEnabled && !videoMuted;
}

// With nobody else in the class both this and isNobodyElseMuted() are true; with one of two others
// muted both are false. The two are therefore not opposites, and a caller must ask the one it
// means.
bool DeviceController::isEveryoneElseMuted() const
{
    const User *user = currentUser();
    if (!user)
        return true;
    const QStringList ids = UserManager::instance()->getUserIds();
    return std::all_of(ids.cbegin(), ids.cend(),
                       [&](const QString &id) { return id == user->getId() || isAudioMuted(id); });
}

bool DeviceController::isNobodyElseMuted() const
{
    const User *user = currentUser();
    // Without a signed-in user the answer is false, while isEveryoneElseMuted() answers true.
    if (!user)
        return false;
    const QStringList ids = UserManager::instance()->getUserIds();
    return std::none_of(ids.cbegin(), ids.cend(),
                        [&](const QString &id) { return id != user->getId() && isAudioMuted(id); });
}

// ---- incoming messages ----

void DeviceController::onStreamContextInitialized()
{
    qDebug() << "DeviceController::onStreamContextInitialized";
    StreamSession *session = StreamSession::instance();
    // Without a session nothing is connected; the next initialisation signal tries again.
    if (!session)
        return;
    // The handler can run more than once for the same session, and a doubled connection would
    // process each message twice. Unique connections work only with member functions as slots, not
    // with lambdas.
    connect(session, &StreamSession::signal_streamDeviceStatusUpdated, this,
            &DeviceController::onStreamDeviceStatusUpdated, Qt::UniqueConnection);
    connect(session, &StreamSession::signal_audioMuted, this, &DeviceController::onAudioMuted, Qt::UniqueConnection);
    connect(session, &StreamSession::signal_videoMuted, this, &DeviceController::onVideoMuted, Qt::UniqueConnection);
}

void DeviceController::onStreamDeviceStatusUpdated(QString streamInfo, QString senderId)
{
    Json json(streamInfo);
    const QString actorId = json.getString(QStringLiteral("actorId"));
    const int streamType = json.getInt(QStringLiteral("streamType"));
    const int status = json.getInt(QStringLiteral("status"));
    // A status names its own sender; the teacher and the assistants also announce the players'
    // statuses. Anybody else's claim about another member is dropped.
    if (!senderId.isEmpty() && senderId != actorId && !UserManager::instance()->isTeacherOrAssistant(senderId)) {
        qWarning().noquote() << "[ERROR] DeviceController::onStreamDeviceStatusUpdated: the status of \""
                                    + loggedMessage(actorId) + "\" from \"" + loggedMessage(senderId) + "\" dropped";
        return;
    }
    // Reached when the sender speaks for itself, is the teacher or an assistant, or is not named.
    setRemoteDeviceStatus(actorId, StreamType(streamType), StreamDeviceStatus(status));
}

void DeviceController::setRemoteDeviceStatus(const QString &userId, StreamType streamType, StreamDeviceStatus status)
{
    UserDevice *record = userDeviceOf(userId);
    if (streamType & StreamTypeAudio)
        record->setAudioStatus(status);
    else if (streamType & StreamTypeVideo)
        record->setVideoStatus(status);
    saveUserDevices();
    // Record and group manager are both updated before the signal, so a slot that asks either of
    // them gets the new status.
    SmallClassGroupManager::instance()->updateStudentDevice(userId, streamType, status);
    emit signal_streamDeviceStatusUpdated(userId, streamType, status);
}

void DeviceController::onAudioMuted(QString userId, bool muted, bool mutedForAll)
{
    qDebug().noquote() << "DeviceController::onAudioMuted: usreId=" + loggedMessage(userId) << ",muted=" << muted;
    // A command naming nobody is for nobody, even while no user is signed in (no current id).
    if (userId.isEmpty() || userId != currentUserId())
        return;
    // A command repeating the current state is dropped here, before muteAudio() would report it as
    // a toggle.
    if (muted != audioMuted || mutedForAll != audioMutedForAll)
        muteAudio(muted, userId, true, mutedForAll);
}

void DeviceController::onVideoMuted(QString userId, bool muted)
{
    qDebug().noquote() << "DeviceController::onVideoMuted: userId=" + loggedMessage(userId) << ",muted=" << muted;
    // As for audio: a command naming nobody never reaches the local camera.
    if (userId.isEmpty() || userId != currentUserId() || muted == videoMuted)
        return;
    // The empty id addresses the local user, already confirmed by the check above.
    muteVideo(muted, QString(), true);
}

// ---- prompt sounds ----

bool DeviceController::playNormalAudio(const QString &path)
{
    // Every call looks at its own path: a missing file is never played, whatever came before.
    if (!QFileInfo::exists(path)) {
        qWarning().noquote() << "cannot find audio file,play failed! path:" + path;
        return false;
    }
    // Created with the first sound that exists and reused afterwards; as a child of the controller
    // it is deleted with it.
    if (!normalAudioPlayer)
        normalAudioPlayer = new QMediaPlayer(this);
    const QUrl url = QUrl::fromLocalFile(path);
    // The media is loaded again only for a different file, so repeating the same prompt skips the
    // loading.
    if (normalAudioPlayer->media().request().url() != url) {
        normalAudioPlayer->setMedia(url);
        normalAudioPlayer->setVolume(80);
    }
    // Stopping first returns to the beginning, so a prompt requested while it is still playing
    // starts over.
    normalAudioPlayer->stop();
    normalAudioPlayer->play();
    // Playing runs asynchronously, so true means that the file exists and playing was requested,
    // not that it was heard.
    return true;
}

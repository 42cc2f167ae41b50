// The peer's device commands: the class joined over the signalling library on the media engine,
// the class's device controller and the remote device check in both roles.
//   member ID TYPE             makes a member known with its role
//   devices                    the local device controller: {"camera","microphone","speaker", lists}
//   hotplug add|remove KIND ID [NAME]   a device of the engine appears or goes (KIND camera|microphone|speaker)
//   mute-audio 1|0             the own microphone's mute
//   check USER                 asks USER for a check; ok 1 or 0
//   check-accept ID TYPE, check-reject ID, check-close
//   remote                     the mirrored devices of the checked user, as "devices" gives them
//   remote-choose KIND ID, remote-refresh, remote-type N, remote-volume N, remote-retest N
//   report-test TYPE RESULT, report-retest TYPE   the checked side's test dialog
//   raw-check USER JSON        sends a check command as it stands
//   publish                    announces the own camera stream, so that its statuses go out
//   mute USER 1|0, mute-video USER 1|0   a teacher's mute of another member
//   device-error CODE          the media layer reports a device error (2 camera, 3 microphone, 4 speaker)
// Events: status USER TYPE STATUS (another member's announced status), self-audio 1|0, self-video 1|0, check-request ID TYPE, check-accepted ID, check-rejected ID, check-closed ID,
// check-timeout, remote-changed KIND ID, remote-result TYPE ID RESULT, remote-muted TYPE 1|0,
// volume-changed ID N, check-type N, retest N, stream-login.
#include "ClassroomPeer.h"

#include "ClientContext.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/UserManager.h"
#include "setup/AssistantDeviceCheckController.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/RemoteDeviceController.h"

#include <media/engine/MediaEngine.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

// Serves the local controller and the mirrored remote one alike, since RemoteDeviceController is
// passed as a DeviceController; "devices" and "remote" therefore answer with the same keys and a
// test can compare them directly.
QString deviceState(DeviceController *devices)
{
    // Pairs ids with names by index. The ids set the length, and value(i) gives an empty string
    // where the name list is shorter, so ids a, b with the single name Front give
    // [["a","Front"],["b",""]].
    const auto list = [](const QStringList &ids, const QStringList &names) {
        QJsonArray entries;
        for (int i = 0; i < ids.size(); ++i)
            entries.append(QJsonArray{ids.at(i), names.value(i)});
        return entries;
    };
    const QJsonObject state{
        {"camera", devices->currentCameraId()},
        {"microphone", devices->currentMicrophoneId()},
        {"speaker", devices->currentSpeakerId()},
        {"cameras", list(devices->cameraIds(), devices->cameraNames(devices->cameraIds()))},
        {"microphones", list(devices->microphoneIds(), devices->microphoneNames(devices->microphoneIds()))},
        {"speakers", list(devices->speakerIds(), devices->speakerNames(devices->speakerIds()))},
        {"audioMuted", devices->isAudioMuted(QString())},
        {"cameraResult", devices->testResult(devices->currentCameraId())}};
    // The compact form has no line breaks, which the protocol needs: an answer is one line, and an
    // indented document would be read as several.
    return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

// The numbers are more than local labels: "hotplug" casts them straight to
// mediaengine::DeviceKind, so they must stay equal to that enum's values. 0 means an unknown word,
// and callers turn it into an error answer. The match is case-sensitive.
int kindOf(const QString &name)
{
    if (name == QLatin1String("camera"))
        return 1;
    if (name == QLatin1String("microphone"))
        return 2;
    return name == QLatin1String("speaker") ? 3 : 0;
}

} // namespace

// Works in three stages: configure and join, connect the signals that become event lines, then
// register the commands. A false return means fail() has already printed the reason and no command
// of this group was registered. The lambdas keep the raw controller pointers fetched here, so
// those objects must outlive the peer's use of its commands.
bool ClassroomPeer::addDeviceCommands()
{
    ClientContext *context = ClientContext::instance();
    const QString room = m_options.classId;
    context->setConfigValue(QStringLiteral("imSdkType"), QStringLiteral("1"));
    context->setConfigValue(QStringLiteral("imserverUrl"), m_options.signalling);
    context->setConfigValue(QStringLiteral("imserverUrlbackup"), QString());
    context->setConfigValue(QStringLiteral("streamSessionEnabledAfterJoinClass"), QStringLiteral("true"));
    // The user id is placed in the JSON text unescaped, so it must contain no quote or backslash.
    // The appId matches the one handed to join() below.
    RtcStreamContext::initialize(QStringLiteral(R"({"appId":"app1","userId":"%1"})").arg(m_options.userId));
    // Initialization is judged by its effect, not by a return value. Later code such as "publish"
    // and "raw-check" uses StreamSession::instance() without a null check and relies on this test
    // having passed.
    if (!StreamContext::isInitialized() || !StreamSession::instance()) {
        fail(QStringLiteral("media context"));
        return false;
    }
    DefaultImSession *im = DefaultImSession::instance();
    im->open(QString());
    // Without a name option the id supplies one: user s1 joins as "Name s1".
    const QString name = m_options.name.isEmpty() ? QStringLiteral("Name ") + m_options.userId : m_options.name;
    // Joining comes before startSession() and the agent's attach(), so a refused join leaves
    // neither of them begun.
    if (!im->join(m_options.userId, name, m_options.role, QStringLiteral("app1"), room)) {
        fail(QStringLiteral("classroom session join"));
        return false;
    }
    im->startSession();
    ChannelWithBypassAgent::instance()->attach();
    // The instance is created explicitly before it is fetched; the pointer is then shared by the
    // login handler and all the check commands.
    RemoteDeviceCheckSession::createInstance();
    RemoteDeviceCheckSession *check = RemoteDeviceCheckSession::instance();
    DeviceController *devices = context->getClassController()->getDeviceController();
    devices->refreshDevices();
    // The classroom counts as entered right away, while the stream room is marked entered only in
    // the login handler below.
    devices->setClassRoomEntered(true);

    // Connected before enterRoom() is called, so that a login reported during that call is not
    // missed.
    connect(MsgChannelManager::instance()->getChannelSignals(), &ChannelSignals::streamLogInSuccess, this,
            [this, room, check, devices] {
                StreamSession *stream = StreamSession::instance();
                stream->enterStreamRoom(room);
                // The session's entered signal is emitted by hand here, directly after the enter
                // call, so its listeners run before the check session starts.
                emit stream->signal_enteredStreamRoom(room);
                devices->setStreamRoomEntered(true);
                check->start();
                // Printed last, once the room is entered and the check session started.
                // PeerFixture::startPeer waits for this line before it sends its first command, so
                // work a command depends on has to stay above it.
                event(QStringLiteral("stream-login"), m_options.userId);
            });
    MsgChannelManager::instance()->enterRoom();

    connect(check, &RemoteDeviceCheckSession::signal_deviceCheckRequest, this,
            [this](const QString &id, const QString &type) { event(QStringLiteral("check-request"), id + " " + type); });
    connect(check, &RemoteDeviceCheckSession::signal_deviceCheckRejected, this,
            [this](const QString &id) { event(QStringLiteral("check-rejected"), id); });
    connect(check, &RemoteDeviceCheckSession::signal_deviceCheckClosed, this,
            [this](const QString &id) { event(QStringLiteral("check-closed"), id); });
    connect(check, &RemoteDeviceCheckSession::signal_deviceCheckRequestTimeout, this,
            [this] { event(QStringLiteral("check-timeout")); });
    // The remote controller is fetched when a check is accepted, not during setup. Its signals are
    // connected before "check-accepted" is printed, so a test that waits for that line and then
    // sends "remote-choose" gets the events that follow.
    connect(check, &RemoteDeviceCheckSession::signal_deviceCheckAccept, this, [this, check](const QString &id) {
        RemoteDeviceController *remote = check->remoteController();
        connect(remote, &DeviceController::signal_cameraChanged, this,
                [this](const QString &c) { event(QStringLiteral("remote-changed"), QStringLiteral("camera ") + c); });
        connect(remote, &DeviceController::signal_microphoneChanged, this,
                [this](const QString &m) { event(QStringLiteral("remote-changed"), QStringLiteral("microphone ") + m); });
        connect(remote, &DeviceController::signal_deviceStateChanged, this,
                [this](StreamDeviceType type, const QString &, StreamDeviceWorkingState) {
                    event(QStringLiteral("remote-refreshed"), QString::number(type));
                });
        // The signal carries only the flag, so the leading 2 is a fixed type field: muted prints
        // "remote-muted 2 1", unmuted "remote-muted 2 0".
        connect(remote, &DeviceController::signal_audioMuted, this,
                [this](bool muted) { event(QStringLiteral("remote-muted"), muted ? "2 1" : "2 0"); });
        connect(remote, &RemoteDeviceController::signal_deviceRefresed, this,
                [this] { event(QStringLiteral("remote-devices")); });
        // Type, device id and result are joined in that order: type 1, device cam1 and result 0
        // print "remote-result 1 cam1 0".
        connect(remote, &RemoteDeviceController::signal_testResult, this,
                [this](StreamDeviceType type, const QString &device, int result) {
                    event(QStringLiteral("remote-result"), QStringLiteral("%1 %2 %3").arg(type).arg(device).arg(result));
                });
        connect(remote, &RemoteDeviceController::signal_remoteRetest, this,
                [this](StreamDeviceType type) { event(QStringLiteral("remote-retest"), QString::number(type)); });
        event(QStringLiteral("check-accepted"), id);
    });

    // split() keeps empty parts, so exactly one space must separate the two words; a doubled space
    // makes three parts and is refused. The id is passed twice, the second time where a separate
    // name could stand.
    addCommand(QStringLiteral("member"), [this](const QString &arguments) {
        const QStringList parts = arguments.split(QLatin1Char(' '));
        if (parts.size() != 2)
            return fail(QStringLiteral("member ID TYPE"));
        UserManager::instance()->addOrUpdateUser(parts.at(0), parts.at(0), parts.at(1), QString(), QString());
        ok();
    });
    addCommand(QStringLiteral("devices"), [this, devices](const QString &) { ok(deviceState(devices)); });
    addCommand(QStringLiteral("hotplug"), [this](const QString &arguments) {
        const QStringList parts = arguments.split(QLatin1Char(' '));
        // The length is tested before parts.at(1) is read. Too few words and an unknown kind both
        // become 0 and share one error answer.
        const int kind = parts.size() >= 3 ? kindOf(parts.at(1)) : 0;
        if (kind == 0)
            return fail(QStringLiteral("hotplug add|remove KIND ID [NAME]"));
        const auto engineKind = mediaengine::DeviceKind(kind);
        // The name is everything after the id, joined again with spaces: "add camera cam2 Front
        // Cam" adds cam2 as "Front Cam". With no further words the name is empty.
        if (parts.at(0) == QLatin1String("add"))
            mediaengine::Control::addDevice(engineKind, parts.at(2).toStdString(),
                                            parts.mid(3).join(QLatin1Char(' ')).toStdString());
        else
            mediaengine::Control::removeDevice(engineKind, parts.at(2).toStdString());
        ok();
    });
    // The empty user id stands for the own microphone, as it does for isAudioMuted() in
    // deviceState; "mute" calls the same method with a member's id. Only the exact text 1 mutes,
    // and other text unmutes.
    addCommand(QStringLiteral("mute-audio"), [this, devices](const QString &flag) {
        devices->muteAudio(flag == QLatin1String("1"), QString(), false, false);
        ok();
    });
    // The answer is just what checkDevices() returned for the request. How the other side responds
    // arrives later as a check-accepted, check-rejected or check-timeout event.
    addCommand(QStringLiteral("check"), [this, check](const QString &user) {
        ok(check->checkDevices(user) ? QStringLiteral("1") : QStringLiteral("0"));
    });
    addCommand(QStringLiteral("check-accept"), [this, check](const QString &arguments) {
        const QStringList parts = arguments.split(QLatin1Char(' '));
        if (parts.size() != 2)
            return fail(QStringLiteral("check-accept ID TYPE"));
        // The check is accepted before the assistant controller is fetched and tested, so "no
        // check" is reported only after acceptCheck() has run. The signals are connected before
        // ok(), which means a test that has read the answer can already expect their events.
        check->acceptCheck(parts.at(0), parts.at(1));
        AssistantDeviceCheckController *answering = check->assistantController();
        if (!answering)
            return fail(QStringLiteral("no check"));
        connect(answering, &AssistantDeviceCheckController::signal_speakerVolumeChanged, this,
                [this](const QString &id, int volume) {
                    event(QStringLiteral("volume-changed"), id + " " + QString::number(volume));
                });
        connect(answering, &AssistantDeviceCheckController::signal_checkTypeChanged, this,
                [this](StreamDeviceType type) { event(QStringLiteral("check-type"), QString::number(type)); });
        connect(answering, &AssistantDeviceCheckController::signal_retestDevice, this,
                [this](StreamDeviceType type) { event(QStringLiteral("retest"), QString::number(type)); });
        ok();
    });
    addCommand(QStringLiteral("check-reject"), [this, check](const QString &id) {
        check->rejectCheck(id);
        ok();
    });
    addCommand(QStringLiteral("check-close"), [this, check](const QString &) {
        check->closeCheck();
        ok();
    });
    // Wraps an action so that the remote controller is looked up each time the command runs, and a
    // command outside a check gets an error instead of a null pointer. The wrapper answers only in
    // that error case; otherwise the action must call ok() or fail() itself, exactly once. The
    // action is captured by value because the stored command outlives this function.
    const auto withRemote = [this, check](std::function<void(RemoteDeviceController *, const QString &)> act) {
        return [this, check, act](const QString &arguments) {
            RemoteDeviceController *remote = check->remoteController();
            if (!remote)
                return fail(QStringLiteral("no remote check"));
            act(remote, arguments);
        };
    };
    addCommand(QStringLiteral("remote"), withRemote([this](RemoteDeviceController *remote, const QString &) {
                   ok(deviceState(remote));
               }));
    addCommand(QStringLiteral("remote-choose"), withRemote([this](RemoteDeviceController *remote, const QString &a) {
                   // Only the first space separates, so an id may contain spaces: in "camera cam
                   // 2" the space is at 6, the kind is "camera", thus 1, and the id is "cam 2".
                   const int space = a.indexOf(QLatin1Char(' '));
                   const int kind = kindOf(a.left(space));
                   const QString id = a.mid(space + 1);
                   if (kind == 1)
                       remote->setCurrentCamera(id);
                   else if (kind == 2)
                       remote->setCurrentMicrophone(id);
                   else if (kind == 3)
                       remote->setCurrentSpeaker(id);
                   else
                       return fail(QStringLiteral("remote-choose KIND ID"));
                   ok();
               }));
    addCommand(QStringLiteral("remote-refresh"), withRemote([this](RemoteDeviceController *remote, const QString &) {
                   remote->refreshDevices();
                   ok();
               }));
    // toInt() yields 0 for text that is not a number, so such input reaches the controller as 0
    // and is still answered with ok. The same holds for the volume and retest commands.
    addCommand(QStringLiteral("remote-type"), withRemote([this](RemoteDeviceController *remote, const QString &a) {
                   remote->changeCheckType(a.toInt());
                   ok();
               }));
    addCommand(QStringLiteral("remote-volume"), withRemote([this](RemoteDeviceController *remote, const QString &a) {
                   remote->changeSpeakerVolume(a.toInt());
                   ok();
               }));
    addCommand(QStringLiteral("remote-retest"), withRemote([this](RemoteDeviceController *remote, const QString &a) {
                   remote->retestDevice(a.toInt());
                   ok();
               }));
    addCommand(QStringLiteral("report-test"), [this, check](const QString &arguments) {
        const QStringList parts = arguments.split(QLatin1Char(' '));
        // The controller is tested first and again on each call, since it is available only on the
        // side being checked. A missing controller and a wrong word count share the one error.
        if (!check->assistantController() || parts.size() != 2)
            return fail(QStringLiteral("report-test TYPE RESULT while checked"));
        check->assistantController()->reportTestResult(parts.at(0).toInt(), parts.at(1).toInt());
        ok();
    });
    addCommand(QStringLiteral("report-retest"), [this, check](const QString &type) {
        if (!check->assistantController())
            return fail(QStringLiteral("not checked"));
        check->assistantController()->reportRetest(type.toInt());
        ok();
    });
    connect(devices, &DeviceController::signal_streamDeviceStatusUpdated, this,
            [this](const QString &user, StreamType type, StreamDeviceStatus status) {
                // The own statuses are dropped, so a test waiting for "event status" sees only
                // other members. Type and status are printed as their numeric enum values.
                if (user != m_options.userId)
                    event(QStringLiteral("status"), QStringLiteral("%1 %2 %3").arg(user).arg(type).arg(int(status)));
            });
    connect(devices, &DeviceController::signal_audioMuted, this,
            [this](bool muted) { event(QStringLiteral("self-audio"), muted ? "1" : "0"); });
    connect(devices, &DeviceController::signal_videoMuted, this,
            [this](bool muted) { event(QStringLiteral("self-video"), muted ? "1" : "0"); });
    addCommand(QStringLiteral("publish"), [this, context](const QString &) {
        // The camera stream id is read when the command runs rather than at setup, so it is the id
        // current at that moment.
        StreamSession::instance()->addStream(context->getClassController()->getCameraStreamId(), StreamTypeVideoAudio, 1);
        ok();
    });
    addCommand(QStringLiteral("mute"), [this, devices](const QString &arguments) {
        const QStringList parts = arguments.split(QLatin1Char(' '));
        if (parts.size() != 2)
            return fail(QStringLiteral("mute USER 1|0"));
        // The words come as user then flag, but the call takes the flag first: "mute s2 1" becomes
        // muteAudio(true, "s2", ...).
        devices->muteAudio(parts.at(1) == QLatin1String("1"), parts.at(0), false, false);
        ok();
    });
    addCommand(QStringLiteral("mute-video"), [this, devices](const QString &arguments) {
        const QStringList parts = arguments.split(QLatin1Char(' '));
        if (parts.size() != 2)
            return fail(QStringLiteral("mute-video USER 1|0"));
        // Unlike "mute", this passes on the controller's verdict. PeerProcess::command() strips
        // the "ok " prefix, so a test reads "1" or "0" here and an empty string after "mute".
        ok(devices->muteVideo(parts.at(1) == QLatin1String("1"), parts.at(0), false) ? "1" : "0");
    });
    addCommand(QStringLiteral("device-error"), [this](const QString &code) {
        // Raises the signal directly, without the media engine taking part, so a test can exercise
        // its listeners with a chosen code. Code 2 comes with the text "device error 2".
        emit StreamContextSignal::instance()->signal_deviceError(code.toInt(), QStringLiteral("device error ") + code);
        ok();
    });
    addCommand(QStringLiteral("raw-check"), [this](const QString &arguments) {
        const int space = arguments.indexOf(QLatin1Char(' '));
        if (space < 0)
            return fail(QStringLiteral("raw-check USER JSON"));
        // The JSON may contain spaces, so only the first space splits, and the text goes out
        // unparsed, which lets a test send malformed commands too. The call takes the JSON before
        // the user, the reverse of the command line.
        StreamSession::instance()->sendDeviceCheckCommand(arguments.mid(space + 1), arguments.left(space));
        ok();
    });
    return true;
}

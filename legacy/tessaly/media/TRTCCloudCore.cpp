/*
 * Wraps the SDK's shared cloud in one process-wide object that passes commands down and events up.
 * Commands go through m_cloud or m_devices and are not forwarded when that pointer is null.
 * Windows sign up per message id in m_registry; callbacks run on SDK threads, and their events are
 * posted to the registered windows under m_registryLock. init() hooks the callbacks, and uninit()
 * or the destructor unhooks them. Device lists are refilled on request and kept, because selecting
 * a device by name looks its id up in the last list.
 */
#include "TRTCCloudCore.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/TextHelpers.h"
#include "common/Utilities.h"

#include "win/WinUser.h"
#include "win32/msg/Messages.h"

#include <QDir>
#include <QWidget>

namespace tessaly {

namespace {

std::mutex instanceLock;
// Created by instance() and freed only by destroyInstance(); both touch it under instanceLock.
TRTCCloudCore *theCore = nullptr;

// Null becomes an empty string, so the callbacks can log SDK texts without testing them first.
CString fromUtf8(const char *text)
{
    return CString(utf8ToWide(text ? text : "").c_str());
}

const wchar_t *kindText(TRTCDeviceType type)
{
    return type == TRTCDeviceTypeCamera ? L"camera" : type == TRTCDeviceTypeMic ? L"mic" : L"speaker";
}

// The context's ids hold device names: deviceList() compares them with names, and
// startLocalPreview() stores a name through setCameraId().
const CString &choiceOf(TRTCDeviceType type)
{
    CGlobalContext *context = CGlobalContext::instance();
    return type == TRTCDeviceTypeCamera ? context->cameraId()
           : type == TRTCDeviceTypeMic  ? context->micId()
                                        : context->speakerId();
}

// Unsigned, not signed: the clients enter the room under their ids' unsigned text, so a signed
// one would name nobody for an id above 2^31 - 1.
std::string userText(std::uint32_t userId)
{
    return std::to_string(userId);
}

} // namespace

TXView sdkView(HWND window)
{
    // A null result covers both a null handle and a handle that has no widget.
    QWidget *widget = window ? win32::widgetOf(window) : nullptr;
    return widget ? reinterpret_cast<TXView>(std::uintptr_t(widget->winId())) : nullptr;
}

TRTCCloudCore *TRTCCloudCore::instance()
{
    // Tested under the lock only: an unlocked first test of a plain pointer races with its creation.
    std::lock_guard<std::mutex> lock(instanceLock);
    if (!theCore)
        theCore = new TRTCCloudCore;
    return theCore;
}

void TRTCCloudCore::destroyInstance()
{
    std::lock_guard<std::mutex> lock(instanceLock);
    // The destructor runs under instanceLock, so nothing it calls may come back to instance().
    // Pointers handed out earlier are dead afterwards, and a later instance() builds a new core
    // that needs init() again.
    delete theCore;
    theCore = nullptr;
}

// Only fetches the SDK objects. No callback is hooked until init(), so windows get no events from
// a core that was merely created.
TRTCCloudCore::TRTCCloudCore() : m_cloud(getTRTCShareInstance())
{
    if (m_cloud)
        m_devices = m_cloud->getDeviceManager();
}

TRTCCloudCore::~TRTCCloudCore()
{
    // Unhooked first, also without uninit: an SDK thread may raise an event until the cloud is gone.
    if (m_cloud) {
        m_cloud->removeCallback(this);
        m_cloud->setLogCallback(nullptr);
    }
    destroyTRTCShareInstance();
}

void TRTCCloudCore::init()
{
    // The folder name is appended without a separator of its own, so the data directory has to end
    // in one. The folder is made even when there is no cloud.
    const QString folder = QString::fromStdWString(getAppDataDir()) + "Log/";
    QDir().mkpath(folder);
    if (!m_cloud)
        return;
    m_cloud->setLogDirPath(folder.toUtf8().constData());
    m_cloud->addCallback(this);
    m_cloud->setLogCallback(this);
}

void TRTCCloudCore::uninit()
{
    {
        // Clearing the registry first means that an event arriving during the unhooking finds no
        // window. The lock is dropped before the SDK is called, because a callback still running
        // may be waiting for it in post().
        std::lock_guard<std::mutex> lock(m_registryLock);
        m_registry.clear();
    }
    if (m_cloud) {
        m_cloud->removeCallback(this);
        m_cloud->setLogCallback(nullptr);
    }
}

// Stops the remote views, the camera preview and the local audio, but does not itself leave the
// room or unhook the callbacks.
void TRTCCloudCore::stopMedia()
{
    if (!m_cloud)
        return;
    m_cloud->stopAllRemoteView();
    m_cloud->stopLocalPreview();
    m_cloud->stopLocalAudio();
}

void TRTCCloudCore::registerMessage(UINT id, HWND window)
{
    std::lock_guard<std::mutex> lock(m_registryLock);
    const auto range = m_registry.equal_range(id);
    // The multimap would accept the same pair twice, and the window would then get each event
    // twice, so a repeated registration is ignored.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == window)
            return;
    m_registry.emplace(id, window);
}

void TRTCCloudCore::unregisterWindow(HWND window)
{
    std::lock_guard<std::mutex> lock(m_registryLock);
    // The map is keyed by message id, so finding every entry of one window takes a full pass.
    // erase() returns the next iterator, which keeps the loop valid. Messages already posted are
    // not withdrawn.
    for (auto it = m_registry.begin(); it != m_registry.end();)
        it = it->second == window ? m_registry.erase(it) : std::next(it);
}

// Rebuilds the list of one type in place and returns a reference to it, so the next call for the
// same type invalidates elements a caller still points to. The type is also the index into m_lists
// and must be 0 to 2. Without a device manager the list comes back empty.
const std::vector<MediaDeviceInfo> &TRTCCloudCore::deviceList(TRTCDeviceType type)
{
    const CString choice = choiceOf(type);
    std::vector<MediaDeviceInfo> &list = m_lists[type];
    list.clear();
    if (!m_devices)
        return list;
    if (trtc::ITRTCDeviceCollection *collection = m_devices->getDevicesList(type)) {
        for (std::uint32_t i = 0; i < collection->getCount(); ++i) {
            MediaDeviceInfo info;
            info.name = fromUtf8(collection->getDeviceName(i));
            info.kind = kindText(type);
            info.id = fromUtf8(collection->getDevicePID(i));
            info.index = int(i);
            // Matched by name, so two devices of the same name are both marked when that name is
            // the stored choice.
            info.selected = info.name == choice;
            list.push_back(info);
        }
        // The names and ids have been copied into CStrings by now, so the collection can go.
        collection->release();
    }
    const bool anySelected = std::any_of(list.begin(), list.end(), [](const MediaDeviceInfo &d) { return d.selected; });
    // The stored choice may be empty or name a device that is gone. The device the SDK is using is
    // marked instead, without changing the stored choice.
    if (!anySelected && !list.empty()) {
        if (trtc::ITRTCDeviceInfo *current = m_devices->getCurrentDevice(type)) {
            const CString name = fromUtf8(current->getDeviceName());
            current->release();
            for (MediaDeviceInfo &d : list)
                d.selected = d.name == name;
        }
    }
    return list;
}

const std::vector<MediaDeviceInfo> &TRTCCloudCore::cameraDevices()
{
    return deviceList(TRTCDeviceTypeCamera);
}

const std::vector<MediaDeviceInfo> &TRTCCloudCore::micDevices()
{
    return deviceList(TRTCDeviceTypeMic);
}

const std::vector<MediaDeviceInfo> &TRTCCloudCore::speakerDevices()
{
    return deviceList(TRTCDeviceTypeSpeaker);
}

// Translates a name into the SDK's device id through the list last built by deviceList(). It
// neither refreshes that list, nor updates its selected flags, nor stores the choice in the
// context.
void TRTCCloudCore::selectDevice(TRTCDeviceType type, const CString &name)
{
    // A name that is not in the list, for example because the list was never requested, is passed
    // on unchanged as the id. Among equal names the first one wins.
    CString id = name;
    for (const MediaDeviceInfo &d : m_lists[type]) {
        if (d.name == name) {
            id = d.id;
            break;
        }
    }
    if (m_devices)
        m_devices->setCurrentDevice(type, wideToUtf8(id.str()).c_str());
}

void TRTCCloudCore::selectCamera(const CString &name)
{
    selectDevice(TRTCDeviceTypeCamera, name);
}

void TRTCCloudCore::selectMic(const CString &name)
{
    selectDevice(TRTCDeviceTypeMic, name);
}

void TRTCCloudCore::selectSpeaker(const CString &name)
{
    selectDevice(TRTCDeviceTypeSpeaker, name);
}

void TRTCCloudCore::setMicVolume(std::uint32_t volume)
{
    if (m_devices)
        m_devices->setCurrentDeviceVolume(TRTCDeviceTypeMic, volume);
}

std::uint32_t TRTCCloudCore::micVolume()
{
    // 0 also stands for a missing device manager, so it does not prove that the microphone is
    // turned down.
    return m_devices ? m_devices->getCurrentDeviceVolume(TRTCDeviceTypeMic) : 0;
}

std::uint32_t TRTCCloudCore::speakerVolume()
{
    return m_devices ? m_devices->getCurrentDeviceVolume(TRTCDeviceTypeSpeaker) : 0;
}

void TRTCCloudCore::setSpeakerVolume(std::uint32_t volume)
{
    // Set through the cloud, while speakerVolume() reads through the device manager.
    if (m_cloud)
        m_cloud->setCurrentSpeakerVolume(volume);
}

void TRTCCloudCore::startLocalPreview(TXView window)
{
    if (m_cloud && m_devices) {
        // The camera actually in use is written back to the context before the preview starts, so
        // the next cameraDevices() marks that one as selected. The context is only touched when
        // the name differs.
        if (trtc::ITRTCDeviceInfo *current = m_devices->getCurrentDevice(TRTCDeviceTypeCamera)) {
            const CString name = fromUtf8(current->getDeviceName());
            current->release();
            if (name != CGlobalContext::instance()->cameraId())
                CGlobalContext::instance()->setCameraId(name);
        }
        m_cloud->startLocalPreview(window);
    }
    CLogger::instance().write(L"Info : cloud core start local preview");
}

void TRTCCloudCore::stopLocalPreview()
{
    if (m_cloud)
        m_cloud->stopLocalPreview();
    CLogger::instance().write(L"Info : cloud core stop local preview");
}

void TRTCCloudCore::startRemoteView(std::uint32_t userId, TRTCVideoStreamType type, TXView window)
{
    if (m_cloud) {
        // The SDK's main and sub streams have views of their own.
        if (type == TRTCVideoStreamTypeSub)
            m_cloud->startRemoteSubStreamView(userText(userId).c_str(), window);
        else
            m_cloud->startRemoteView(userText(userId).c_str(), window);
    }
    CLogger::instance().logf(L"Info: start remote view %d", int(userId));
}

void TRTCCloudCore::updateRemoteView(std::uint32_t userId, TRTCVideoStreamType type, TXView window)
{
    if (m_cloud)
        m_cloud->updateRemoteView(userText(userId).c_str(), type, window);
    CLogger::instance().logf(L"Info: update remote view %d", int(userId));
}

void TRTCCloudCore::stopRemoteView(std::uint32_t userId, TRTCVideoStreamType type)
{
    if (m_cloud) {
        if (type == TRTCVideoStreamTypeSub)
            m_cloud->stopRemoteSubStreamView(userText(userId).c_str());
        else
            m_cloud->stopRemoteView(userText(userId).c_str());
    }
    CLogger::instance().logf(L"Info: stop remote view %d", int(userId));
}

trtc::ITRTCScreenCaptureSourceList *TRTCCloudCore::screenCaptureSources()
{
    return m_cloud ? m_cloud->getScreenCaptureSources(SIZE{120, 70}, SIZE{20, 20}) : nullptr;
}

// Chooses what will be captured and how; startScreenCapture() is the separate call that begins it.
// High performance capture is on whatever the caller passes.
void TRTCCloudCore::selectScreenCaptureTarget(const TRTCScreenCaptureSourceInfo &source, const RECT &rect,
                                              bool captureMouse, bool highlight)
{
    if (!m_cloud)
        return;
    TRTCScreenCaptureProperty property;
    property.enableCaptureMouse = captureMouse;
    property.enableHighLight = highlight;
    property.enableHighPerformance = true;
    m_cloud->selectScreenCaptureTarget(source, rect, property);
}

void TRTCCloudCore::startScreenCapture(TXView window, TRTCVideoStreamType type, TRTCVideoEncParam *param)
{
    if (m_cloud)
        m_cloud->startScreenCapture(window, type, param);
    CLogger::instance().write(L"Info : cloud core start screen");
}

void TRTCCloudCore::stopScreenCapture()
{
    if (m_cloud)
        m_cloud->stopScreenCapture();
    CLogger::instance().write(L"Info : cloud core stop screen");
}

// The registry stays locked for the whole loop, so no window can be added or removed while the
// iterators are in use. A null text sends wParam and lParam as given, whereas an empty text still
// allocates a string, so the receiver always has one to delete.
void TRTCCloudCore::post(UINT id, WPARAM wParam, LPARAM lParam, const char *text, bool textInLParam, UINT registeredId)
{
    std::lock_guard<std::mutex> lock(m_registryLock);
    // registeredId picks the receivers when it differs from the message sent; 0 means that the
    // windows are looked up under id itself.
    const auto range = m_registry.equal_range(registeredId ? registeredId : id);
    for (auto it = range.first; it != range.second; ++it) {
        WPARAM w = wParam;
        LPARAM l = lParam;
        // Each window gets a copy of its own because each receiver deletes what it is given; a
        // shared string would be deleted twice.
        std::string *copy = text ? new std::string(text) : nullptr;
        if (copy && textInLParam)
            l = LPARAM(copy);
        else if (copy)
            w = WPARAM(copy);
        // A message that was not queued has no receiver to delete the text, so ownership stays
        // here.
        if (!PostMessage(it->second, id, w, l))
            delete copy;
    }
}

void TRTCCloudCore::onError(TXLiteAVError code, const char *message, void *)
{
    CLogger::instance().logf(L"Error 锛歰nError errorCode[%d], errorInfo[%s]\n", int(code), fromUtf8(message).GetString());
    // The code occupies wParam, so this text travels in lParam, unlike the user ids of the other
    // events.
    post(WM_USER_TRTC_ERROR, WPARAM(code), 0, message ? message : "", true);
}

// Warnings are only logged; no window message is sent for them.
void TRTCCloudCore::onWarning(TXLiteAVWarning code, const char *message, void *)
{
    CLogger::instance().logf(L"Warning : onWarning errorCode[%d], errorInfo[%s]\n", int(code), fromUtf8(message).GetString());
}

void TRTCCloudCore::onEnterRoom(int result)
{
    CLogger::instance().logf(L"onEnterRoom elapsed[%d]\n", result);
    post(WM_USER_TRTC_ENTER_ROOM, 0, LPARAM(result));
}

void TRTCCloudCore::onExitRoom(int reason)
{
    CLogger::instance().logf(L"Info : onExitRoom reason[%d]\n", reason);
    post(WM_USER_TRTC_EXIT_ROOM, 0, LPARAM(reason));
}

void TRTCCloudCore::onUserVideoAvailable(const char *userId, bool available)
{
    CLogger::instance().logf(L"onUserVideoAvailable userId[%s] available[%d]\n", fromUtf8(userId).GetString(), int(available));
    // The 0 in wParam is a placeholder that post() replaces with the user id's string. Null is
    // turned into an empty text so that the receiver still finds a string there.
    post(WM_USER_TRTC_USER_VIDEO, 0, available ? 1 : 0, userId ? userId : "");
}

void TRTCCloudCore::onUserSubStreamAvailable(const char *userId, bool available)
{
    CLogger::instance().logf(L"onUserSubStreamAvailable userId[%s] available[%d]\n", fromUtf8(userId).GetString(),
                             int(available));
    post(WM_USER_TRTC_USER_SUBSTREAM, 0, available ? 1 : 0, userId ? userId : "");
}

void TRTCCloudCore::onUserAudioAvailable(const char *userId, bool available)
{
    CLogger::instance().logf(L"onUserAudioAvailable userId[%s] available[%d]\n", fromUtf8(userId).GetString(), int(available));
    post(WM_USER_TRTC_USER_AUDIO, 0, available ? 1 : 0, userId ? userId : "");
}

void TRTCCloudCore::onFirstVideoFrame(const char *userId, TRTCVideoStreamType type, int width, int height)
{
    CLogger::instance().logf(L"Info : onFirstVideoFrame userId[%s],type=%d, width[%d], height[%d]\n",
                             fromUtf8(userId).GetString(), int(type), width, height);
    // Packs three values into lParam: the type in the low 4 bits, the height in the next 16 and
    // the width from bit 20 up. 1280 x 720 with type 0 gives 0x50002D00. The sum is an int, which
    // leaves the width 11 bits below the sign.
    post(WM_USER_TRTC_FIRST_VIDEO_FRAME, 0, LPARAM((width << 20) + (height << 4) + int(type)), userId ? userId : "");
}

void TRTCCloudCore::onSendFirstLocalVideoFrame(TRTCVideoStreamType type)
{
    CLogger::instance().logf(L"onSendFirstLocalVideoFrame streamType[%d]\n", int(type));
    post(WM_USER_TRTC_FIRST_LOCAL_VIDEO, WPARAM(type), 0);
}

void TRTCCloudCore::onSendFirstLocalAudioFrame()
{
    CLogger::instance().write(L"onSendFirstLocalAudioFrame\n");
    post(WM_USER_TRTC_FIRST_LOCAL_AUDIO, 0, 0);
}

// Sends several messages to each window, the local quality first and then one per remote user, so
// it walks the registry itself instead of using post(). Two remote entries make three messages per
// window, each with its own string.
void TRTCCloudCore::onNetworkQuality(TRTCQualityInfo local, TRTCQualityInfo *remotes, std::uint32_t count)
{
    // Read before the lock is taken, so the context is not called while the registry is held.
    const std::string own = std::to_string(CGlobalContext::instance()->userId());
    std::lock_guard<std::mutex> lock(m_registryLock);
    const auto range = m_registry.equal_range(WM_USER_TRTC_NETWORK_QUALITY);
    for (auto it = range.first; it != range.second; ++it) {
        auto send = [&](const std::string &user, int quality) {
            auto *text = new std::string(user);
            if (!PostMessage(it->second, WM_USER_TRTC_NETWORK_QUALITY, WPARAM(text), LPARAM(quality)))
                delete text;
        };
        send(own, local.quality);
        // A null array is skipped whatever the count says. An entry without a user id is reported
        // under the local user's id.
        for (std::uint32_t i = 0; remotes && i < count; ++i)
            send(remotes[i].userId && *remotes[i].userId ? remotes[i].userId : own, remotes[i].quality);
    }
}

void TRTCCloudCore::onConnectionLost()
{
    CLogger::instance().write(L"Info : onConnectionLost\n");
    post(WM_USER_TRTC_CONNECTION_LOST, 0, 0);
}

void TRTCCloudCore::onTryToReconnect()
{
    CLogger::instance().write(L"onTryToReconnect\n");
    post(WM_USER_TRTC_TRY_RECONNECT, 0, 0);
}

void TRTCCloudCore::onConnectionRecovery()
{
    CLogger::instance().write(L"onConnectionRecovery\n");
    post(WM_USER_TRTC_CONNECTION_RECOVERY, 0, 0);
}

void TRTCCloudCore::onDeviceChange(const char *deviceId, TRTCDeviceType type, TRTCDeviceState state)
{
    CLogger::instance().logf(L"Info : onDeviceChange type[%d], state[%d], deviceId[%s]\n", int(type), int(state),
                             fromUtf8(deviceId).GetString());
    // The device id goes to the log only. Receivers learn the type and state and must ask for the
    // device list again to see what changed.
    post(WM_USER_TRTC_DEVICE_CHANGE, WPARAM(type), LPARAM(state));
}

void TRTCCloudCore::onScreenCaptureStarted()
{
    CLogger::instance().write(L"onScreenCaptureStarted");
    post(WM_USER_TRTC_SCREEN_STARTED, 0, 0);
}

void TRTCCloudCore::onScreenCaptureStoped(int reason)
{
    CLogger::instance().logf(L"onScreenCaptureStoped reason = %d", reason);
    // The reason is in wParam here, while onExitRoom() sends its reason in lParam.
    post(WM_USER_TRTC_SCREEN_STOPPED, WPARAM(reason), 0);
}

void TRTCCloudCore::onScreenCaptureCovered()
{
    // The SDK layer's covered event carries no reason: 0 stands in for it in the log and lParam.
    CLogger::instance().logf(L"onScreenCaptureConvred reason[%d]\n", 0);
    // Goes to the windows that follow remote video.
    post(WM_USER_TRTC_SCREEN_COVERED, 0, 0, nullptr, false, WM_USER_TRTC_USER_VIDEO);
}

// Copies the settings field by field into the SDK's structure without checking ranges; any nonzero
// adjustResolution turns resolution adjustment on.
TRTCVideoEncParam encoderParam(const VideoEncodeSettings &settings)
{
    TRTCVideoEncParam param;
    param.videoResolution = int(settings.resolution);
    param.resMode = int(settings.resolutionMode);
    param.videoFps = settings.fps;
    param.videoBitrate = settings.bitrate;
    param.minVideoBitrate = settings.minBitrate;
    param.enableAdjustRes = settings.adjustResolution != 0;
    return param;
}

} // namespace tessaly

/*
 * Watches for a smart pen pad and turns its packets into pen signals in view coordinates. Control
 * takes two paths. A timer, started by setSmartPenUse, runs onReconnectDevice, which finds, opens
 * and closes the pad and reports the change. Pad data enters through packetCallback on the
 * vendor's thread and passes onPacket and onOriginalPacket, which filters and thins it before
 * mapToView scales it. The paths meet in atomic members such as m_devicePresent, m_inUse and
 * m_step, so a pen packet counts only while the polling has seen a pad and its use is switched on.
 */
#include "control/RobotSmartPenAdapter.h"

#include "control/PageManager.h"
#include "devices/smartpen/SmartPen.h"
#include "interface/LibrarySettings.h"
#include "interface/PageData.h"
#include "interface/VirovovuLog.h"
#include "user/GlobalManager.h"
#include "user/RoomData.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstring>

namespace {

// Atomic: the first test runs outside the mutex, on any thread.
std::atomic<RobotSmartPenAdapter *> g_instance{nullptr};

// onReconnectDevice compares m_linkState with these two; starting at LinkFailed, the adapter
// treats the first pad it finds as newly appeared.
const QString LinkFailed = QStringLiteral("connect failed");
const QString LinkUp = QStringLiteral("connect suc");

constexpr int PenPacketType = 24;
constexpr int ActivatePacketType = 45;
constexpr int ActivateCommand = 9;
constexpr int UnscannedType = 30;
constexpr int ModeDeviceType = 63;
constexpr int OrientationOpen = 180;

} // namespace

// The polling timer belongs to the thread of the first caller, so that thread needs a running
// event loop, and the timer may be started and stopped only from there.
RobotSmartPenAdapter *RobotSmartPenAdapter::instance()
{
    if (RobotSmartPenAdapter *adapter = g_instance.load())
        return adapter;
    // Tested again under the mutex: two threads may both have seen null above, and only the first
    // may create the adapter.
    QMutexLocker lock(&smartPenAdapterMutex());
    if (!g_instance.load())
        g_instance.store(new RobotSmartPenAdapter);
    return g_instance.load();
}

void RobotSmartPenAdapter::destroyInstance()
{
    QMutexLocker lock(&smartPenAdapterMutex());
    delete g_instance.load();
    g_instance.store(nullptr);
}

RobotSmartPenAdapter::RobotSmartPenAdapter() : SmartPenAdapter(nullptr), m_checkTimer(new QTimer(this)), m_linkState(LinkFailed)
{
    connectSignals();
    connect(m_checkTimer, &QTimer::timeout, this, &RobotSmartPenAdapter::onReconnectDevice);
}

RobotSmartPenAdapter::~RobotSmartPenAdapter()
{
    // Cleared first, so that a packet still in flight during the teardown is dropped.
    m_running.store(false);
    // Once unregistered, the vendor's thread no longer runs our callback.
    smartpen::GetInstance()->setPacketCallback(m_deviceType.load(), nullptr, nullptr);
    // Talks to the controller, so it comes before DestroyInstance.
    disconnectDevice();
    m_checkTimer->stop();
    smartpen::closeRecog();
    smartpen::DestroyInstance();
    m_pageManager.store(nullptr);
    m_inUse.store(false);
}

// Signals raised on the vendor's thread reach these slots queued, in the adapter's own thread,
// since the default connection type compares the threads at each emit.
void RobotSmartPenAdapter::connectSignals()
{
    connect(this, &SmartPenAdapter::signal_onConnect, this, &RobotSmartPenAdapter::slot_onConnect);
    connect(this, &SmartPenAdapter::signal_onT8SActivateSucceed, this, &RobotSmartPenAdapter::slot_onT8SActivateSucceed);
    connect(this, &SmartPenAdapter::signal_onT8SActivateFailed, this, &RobotSmartPenAdapter::slot_onT8SActivateFailed);
    connect(this, &SmartPenAdapter::signal_onDisconnect, this, &RobotSmartPenAdapter::slot_onDisconnect);
    connect(this, &SmartPenAdapter::signal_onConnectFailed, this, &RobotSmartPenAdapter::slot_onConnectFailed);
    connect(this, &SmartPenAdapter::signal_onCursorMove, this, &RobotSmartPenAdapter::slot_onCursorMove);
    connect(this, &SmartPenAdapter::signal_onSmartPenUp, this, &RobotSmartPenAdapter::slot_onSmartPenUp);
    connect(this, &SmartPenAdapter::signal_onSmartPenDown, this, &RobotSmartPenAdapter::slot_onSmartPenDown);
    connect(this, &SmartPenAdapter::signal_onSmartPenDraw, this, &RobotSmartPenAdapter::slot_onSmartPenDraw);
}

// With several usable pads the last in the list wins; with none, info stays as the caller passed
// it.
bool RobotSmartPenAdapter::lastUsablePad(smartpen::DeviceInfo *info)
{
    smartpen::Controller *controller = smartpen::GetInstance();
    bool found = false;
    const int count = controller->deviceCount();
    for (int i = 0; i < count; ++i) {
        smartpen::DeviceRecord record{};
        if (!controller->deviceUsable(i, &record))
            continue;
        *info = smartpen::DeviceInfo{};
        controller->deviceInfo(i, info);
        // fromUtf8 reads up to a zero byte, so a name filling the whole array needs one forced at
        // its end.
        info->name[sizeof(info->name) - 1] = 0;
        found = true;
    }
    return found;
}

int RobotSmartPenAdapter::findDevice()
{
    smartpen::DeviceInfo info{};
    return lastUsablePad(&info) ? info.deviceType : 0;
}

// Without a usable pad the old name and type stay, so that the disconnect report can still name
// the pad that left and disconnectDevice can still test its type.
void RobotSmartPenAdapter::refreshDeviceInfo()
{
    smartpen::DeviceInfo info{};
    if (!lastUsablePad(&info))
        return;
    setDeviceName(QString::fromUtf8(info.name));
    m_deviceType.store(info.deviceType);
}

bool RobotSmartPenAdapter::connectDevice()
{
    const int type = findDevice();
    if (type == 0)
        return false;
    smartpen::Controller *controller = smartpen::GetInstance();
    // Registered before open(), so that the callback is in place when the pad starts to deliver.
    controller->setPacketCallback(type, &RobotSmartPenAdapter::packetCallback, this);
    const int result = controller->open();
    refreshDeviceInfo();
    if (result != 0) {
        qDebug() << "Get robot pen controller failed.";
    } else {
        smartpen::Send(ActivateCommand);
        if (m_deviceType.load() == ModeDeviceType)
            controller->setDeviceMode(true);
        controller->setOrientation(OrientationOpen);
    }
    // disconnectDevice cleared this when the previous pad left; unless it is set again,
    // onOriginalPacket drops the new pad's packets.
    m_inUse.store(true);
    return result == 0;
}

bool RobotSmartPenAdapter::disconnectDevice()
{
    smartpen::Controller *controller = smartpen::GetInstance();
    if (m_deviceType.load() == ModeDeviceType)
        controller->setDeviceMode(false);
    // Blocks the caller, hence also the polling slot, for 100 ms.
    QThread::msleep(100);
    controller->setOrientation(-OrientationOpen);
    controller->close();
    m_inUse.store(false);
    return true;
}

bool RobotSmartPenAdapter::isDeviceOpen()
{
    return smartpen::GetInstance()->isOpen();
}

// No -1 for a missing controller: GetInstance always hands out one, the no-device one at least.
int RobotSmartPenAdapter::padWidth()
{
    return smartpen::GetInstance()->padWidth();
}

int RobotSmartPenAdapter::padHeight()
{
    return smartpen::GetInstance()->padHeight();
}

bool RobotSmartPenAdapter::isPolling() const
{
    return m_checkTimer->isActive();
}

int RobotSmartPenAdapter::pollInterval() const
{
    return m_checkTimer->interval();
}

// Switching off stops the polling but leaves the pad open; its packets are then dropped by the
// m_inUse test. Switching on while the timer runs keeps its current interval.
void RobotSmartPenAdapter::setSmartPenUse(bool use)
{
    m_inUse.store(use);
    if (use) {
        if (!m_checkTimer->isActive()) {
            m_checkTimer->setInterval(PollAbsentMs);
            m_checkTimer->start();
            VLOG("CheckTimer Start");
        }
    } else if (m_checkTimer->isActive()) {
        m_checkTimer->stop();
        VLOG("CheckTimer Stop!");
    }
}

// Sets how many packets onOriginalPacket counts for each one it uses: a step of 6 lets packets 6,
// 12 and 18 through. Another type keeps the step set before.
void RobotSmartPenAdapter::setStepFor(int type)
{
    if (type == 30 || type == 48)
        m_step.store(6);
    else if (type == 45 || type == 63)
        m_step.store(4);
}

// One tick of the polling. A pad's arrival is reported once, guarded by m_linkState, but opening
// is tried at each tick while the pad is present and not open, so a failed open() is repeated.
void RobotSmartPenAdapter::onReconnectDevice()
{
    if (!m_running.load())
        return;
    const int type = findDevice();
    if (type != 0) {
        if (m_linkState != LinkUp) {
            // The pad has just appeared: its name is read now, so the report carries it.
            refreshDeviceInfo();
            m_checkTimer->setInterval(PollPresentMs);
            if (type != UnscannedType) {
                emit signal_onConnect(deviceName());
                QTimer::singleShot(1000, Qt::PreciseTimer, this, [this] { emit signal_onT8SActivateSucceed(); });
            }
        }
        m_linkState = LinkUp;
        m_devicePresent.store(true);
        if (!isDeviceOpen()) {
            setStepFor(type);
            connectDevice();
        }
        return;
    }
    m_devicePresent.store(false);
    // Runs once per loss: later ticks find LinkFailed already set.
    if (m_linkState != LinkFailed) {
        m_checkTimer->setInterval(PollAbsentMs);
        m_linkState = LinkFailed;
        disconnectDevice();
        emit signal_onDisconnect(deviceName());
    }
}

void RobotSmartPenAdapter::packetCallback(const void *data, int length, void *context)
{
    if (!data || !context || length <= 0)
        return;
    static_cast<RobotSmartPenAdapter *>(context)->onPacket(static_cast<const quint8 *>(data), length);
}

void RobotSmartPenAdapter::onPacket(const quint8 *packet, int length)
{
    // Only the first 62 bytes count; a shorter packet reads as zeros beyond its end.
    quint8 bytes[smartpen::PacketSize] = {};
    std::memcpy(bytes, packet, size_t(qMin(length, smartpen::PacketSize)));
    const int type = bytes[0];
    if (type < 1 || type > 72)
        return;
    if (type == PenPacketType) {
        PenInfo record;
        record.status = bytes[2];
        // Low byte first: bytes 0x10 and 0x27 give 0x2710, that is 10000.
        record.x = quint16(bytes[3] | (bytes[4] << 8));
        record.y = quint16(bytes[5] | (bytes[6] << 8));
        onOriginalPacket(record);
    } else if (type == ActivatePacketType && !m_devicePresent.load() && bytes[2] == 1) {
        smartpen::Send(ActivateCommand);
    }
}

// Scales the pad evenly and centred until it covers the whole view; what sticks out is clamped to
// the edge. A 200x100 pad on a 400x300 view is the wider one, so the height sets the scale of 3
// and x is shifted by (400 - 600) / 2 = -100: point (100, 50) gives (200, 150), while x = 20 gives
// -40 and becomes 0. On false, x and y are unchanged.
bool RobotSmartPenAdapter::mapToView(int &x, int &y)
{
    const int dw = padWidth();
    const int dh = padHeight();
    int vw = 0;
    int vh = 0;
    if (PageManager *manager = m_pageManager.load()) {
        GlobalManager *global = manager->getGlobalManager();
        if (PageData *page = global ? global->getPageData() : nullptr) {
            vw = page->viewWidth;
            vh = page->viewHeight;
        }
    }
    // Without a pad range or a view there is no aspect to map with.
    if (dw <= 0 || dh <= 0 || vw <= 0 || vh <= 0)
        return false;
    const double ad = double(dw) / dh;
    const double av = double(vw) / vh;
    int mx;
    int my;
    if (ad - av < double(1e-5f)) {
        mx = int(std::trunc(double(vw) * x / dw));
        my = int(std::trunc((vh - vw / ad) / 2)) + int(std::trunc(double(vw) * y / dw));
    } else {
        mx = int(std::trunc((vw - vh * ad) / 2)) + int(std::trunc(double(vh) * x / dh));
        my = int(std::trunc(double(vh) * y / dh));
    }
    // The upper limit is the view size itself, so x may equal vw and y may equal vh.
    x = mx >= vw ? vw : (mx < 1 ? 0 : mx);
    y = my >= vh ? vh : (my < 1 ? 0 : my);
    return true;
}

void RobotSmartPenAdapter::onOriginalPacket(const PenInfo &record)
{
    // Held until the method returns, so a slot connected directly to the signals below runs under
    // this lock too.
    LibraryLockGuard lock;
    PageManager *manager = m_pageManager.load();
    if (!m_devicePresent.load() || !m_running.load() || !manager) {
        VLOG("Activated");
        return;
    }
    if (!m_inUse.load())
        return;
    GlobalManager *global = manager->getGlobalManager();
    RoomData *room = global ? global->getRoomData() : nullptr;
    // Without a room there is no tool to check, and the packet goes on.
    if (room && room->getPen().type != PenPen)
        return;
    int x = record.x;
    int y = record.y;
    // Compares raw pad coordinates, so it has to come before mapToView overwrites x and y.
    if ((x == padWidth() && y == padHeight()) || x == 0 || y == 0) {
        m_penDown.store(false);
        return;
    }
    ++m_packetCounter;
    // qMax keeps the divisor at 1 or more, as a step of 0 would divide by zero.
    if (m_packetCounter % qMax(1, m_step.load()) != 0)
        return;
    if (!mapToView(x, y))
        return;
    if (record.status == StatusTouch) {
        // Compared after scaling: different pad points can fall on the same view point, which then
        // draws only once.
        if (x == m_lastX && y == m_lastY)
            return;
        m_lastX = x;
        m_lastY = y;
        if (m_penDown.load()) {
            emit signal_onSmartPenDraw(x, y);
        } else {
            m_penDown.store(true);
            emit signal_onSmartPenDown(x, y);
        }
        return;
    }
    // exchange reads and clears the flag in one step, so only the first lifted packet after a
    // touch reports the pen up.
    if (m_penDown.exchange(false))
        emit signal_onSmartPenUp(x, y);
    if (record.status != StatusOutOfRange)
        emit signal_onCursorMove(x, y);
    // Counting starts afresh after each lifted packet that gets this far, so with a step of 4 the
    // fourth packet from here is the next one used.
    m_packetCounter = 0;
}

#pragma once
// The smart-pen adapter bound to the pen vendor's library: finds and opens the pad, polls its
// presence (every 2 s while none is there, every 5 s while one is), and turns the pen records
// that arrive on the vendor's thread into pen events in the coordinates of the writing area.
// One per process, made on first use and destroyed by the room.
#include "control/SmartPenAdapter.h"

#include <QtGlobal>

#include <atomic>
#include <cstdint>

class QTimer;
namespace smartpen {
struct DeviceInfo;
}

class RobotSmartPenAdapter : public SmartPenAdapter
{
    Q_OBJECT
public:
    // Pen record statuses.
    static constexpr int StatusTouch = 17;
    static constexpr int StatusOutOfRange = 0;
    static constexpr int PollAbsentMs = 2000;
    static constexpr int PollPresentMs = 5000;

    // The vendor's pen record: status, then x and y in pad units, little-endian.
    struct PenInfo {
        quint8 status = 0;
        quint16 x = 0;
        quint16 y = 0;
    };

    // The singleton, made on first use.
    static RobotSmartPenAdapter *instance();
    // Destroys the singleton; the next instance() makes a new one.
    static void destroyInstance();

    RobotSmartPenAdapter();
    ~RobotSmartPenAdapter() override;

    void connectSignals() override;
    bool connectDevice() override;
    bool disconnectDevice() override;
    void reconnectDevice() override { connectDevice(); }
    bool isDeviceOpen() override;
    int padWidth() override;
    int padHeight() override;
    void refreshDeviceInfo() override;
    void setSmartPenUse(bool use) override;

    int deviceType() const { return m_deviceType.load(); }
    int thinningStep() const { return m_step.load(); }
    bool isPolling() const;
    int pollInterval() const;

    // Entry points of the vendor's packet thread; public for the tests that feed them directly.
    void onPacket(const quint8 *packet, int length);
    void onOriginalPacket(const PenInfo &record);
    // Pad units to view coordinates; false when there is nothing to map onto.
    bool mapToView(int &x, int &y);

private slots:
    void onReconnectDevice();

private:
    static void packetCallback(const void *data, int length, void *context);
    // The listing of the last usable pad; false when none is listed.
    static bool lastUsablePad(smartpen::DeviceInfo *info);
    // The device type of the last usable pad, 0 when none is listed.
    int findDevice();
    void setStepFor(int type);

    std::atomic<bool> m_running{true};
    std::atomic<int> m_deviceType{0};
    std::atomic<int> m_step{6};
    int m_packetCounter = 0; // packet thread only
    QTimer *m_checkTimer;    // a child
    // Whether the last poll found a pad, as the texts the log shows. Kept per adapter, not per
    // process: the adapter of the next room reports a pad that is already plugged in.
    QString m_linkState;
};

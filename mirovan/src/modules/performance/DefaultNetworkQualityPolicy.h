#pragma once
// The network quality policy of the client: in 30 s windows it counts the signalling delays and
// the upstream frame rates and loss rates, and judges each window good (0) or bad (3) against
// thresholds from the settings. It also passes the system's online state on.
#include "modules/performance/NetworkQualityPolicy.h"

#include <QString>

class QNetworkConfigurationManager;

class DefaultNetworkQualityPolicy : public NetworkQualityPolicy
{
    Q_OBJECT
public:
    explicit DefaultNetworkQualityPolicy(QObject *parent = nullptr);

    void start() override;
    // The watcher is made on the first call, not with the policy: the bearer plugins it loads
    // are not needed for the client's start.
    void watchOnlineState() override;
    void stop() override;
    void addDelaySample(int ms) override;
    void loadConfig() override;

    // The running window timer, -1 when stopped.
    int windowTimerId() const { return m_timerId; }
    int badDelay() const { return m_badDelay; }
    int badLostRate() const { return m_badLostRate; }
    float badFpsRatio() const { return m_badFpsRatio; }
    float badDelayRatio() const { return m_badDelayRatio; }
    float badLostRateRatio() const { return m_badLostRateRatio; }

public slots:
    void onStreamQosUpdated(QString streamUrl, QString qosJson);
    void onNetworkStateChanged(bool connected);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void clearCounters();

    QNetworkConfigurationManager *m_configManager = nullptr; // child
    int m_timerId = -1;
    int m_badDelay = 1500;  // ms
    int m_badDelayCount = 0;
    int m_delaySamples = 0;
    int m_fpsSum = 0;
    int m_fpsSamples = 0;
    int m_expectedFpsSum = 0;
    int m_badLostCount = 0;
    int m_lostSamples = 0;
    int m_badLostRate = 20; // percent
    float m_badFpsRatio = 0.25f;
    float m_badDelayRatio = 0.3f;
    float m_badLostRateRatio = 0.3f;
};

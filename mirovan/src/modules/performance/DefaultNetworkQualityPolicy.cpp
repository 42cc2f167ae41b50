#include "modules/performance/DefaultNetworkQualityPolicy.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "utils/json/Json.h"

#include <QDebug>
#include <QTimerEvent>
#include <algorithm>

// The bearer API is deprecated in Qt 5.15 but remains the system's online-state source.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
#include <QNetworkConfigurationManager>

namespace {

constexpr int kWindowMs = 30000;

// The setting's text, or an empty text without a context.
QString configValue(const QString &key)
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getConfigValue(key) : QString();
}

// A share of samples read from the settings, lowered to 1. A negative share would make a window
// with no bad sample at all bad, so it is refused and the ratio keeps what it had.
void readRatio(const QString &key, float &ratio)
{
    const QString text = configValue(key);
    if (text.isEmpty())
        return;
    const float value = text.toFloat();
    if (value < 0) {
        qWarning().noquote() << "error:DefaultNetworkQualityPolicy::loadConfig:negative " + key + " " +
                                    QString::number(value) + " ignored, keeping " + QString::number(ratio);
        return;
    }
    ratio = std::min(value, 1.0f);
}

} // namespace

// The configuration manager loads the bearer plugins and asks the system, which would hold up the
// start page: it is made by watchOnlineState after the first paint, or by start.
DefaultNetworkQualityPolicy::DefaultNetworkQualityPolicy(QObject *parent) : NetworkQualityPolicy(parent) {}

void DefaultNetworkQualityPolicy::watchOnlineState()
{
    if (m_configManager)
        return;
    m_configManager = new QNetworkConfigurationManager(this);
    connect(m_configManager, &QNetworkConfigurationManager::onlineStateChanged, this,
            &DefaultNetworkQualityPolicy::onNetworkStateChanged);
}
QT_WARNING_POP

void DefaultNetworkQualityPolicy::start()
{
    watchOnlineState();
    if (m_timerId == -1)
        m_timerId = startTimer(kWindowMs, Qt::CoarseTimer);
    connect(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQosUpdated, this,
            &DefaultNetworkQualityPolicy::onStreamQosUpdated, Qt::UniqueConnection);
}

void DefaultNetworkQualityPolicy::stop()
{
    disconnect(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQosUpdated, this,
               &DefaultNetworkQualityPolicy::onStreamQosUpdated);
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = -1;
    clearCounters();
}

void DefaultNetworkQualityPolicy::clearCounters()
{
    m_badDelayCount = 0;
    m_delaySamples = 0;
    m_fpsSum = 0;
    m_fpsSamples = 0;
    m_expectedFpsSum = 0;
    m_badLostCount = 0;
    m_lostSamples = 0;
}

void DefaultNetworkQualityPolicy::addDelaySample(int ms)
{
    if (m_timerId == -1)
        return;
    ++m_delaySamples;
    if (ms > m_badDelay)
        ++m_badDelayCount;
}

void DefaultNetworkQualityPolicy::onStreamQosUpdated(QString streamUrl, QString qosJson)
{
    if (qosJson.contains(QLatin1String("upFps"))) {
        Json json(qosJson);
        const int fps = json.getInt(QStringLiteral("upFps"), 0);
        if (fps > 0) {
            m_fpsSum += fps;
            ++m_fpsSamples;
            // The media layer's isLocalStream answers the configured frame rate of the capture
            // that publishes the stream, 0 for a stream this client does not publish.
            m_expectedFpsSum += StreamContext::isLocalStream(streamUrl);
        }
    }
    if (qosJson.contains(QLatin1String("upLostRate"))) {
        Json json(qosJson);
        const int lost = json.getInt(QStringLiteral("upLostRate"), 0);
        ++m_lostSamples;
        if (lost > m_badLostRate)
            ++m_badLostCount;
    }
}

void DefaultNetworkQualityPolicy::loadConfig()
{
    QString text = configValue(QStringLiteral("badDelay"));
    if (!text.isEmpty())
        m_badDelay = std::clamp(text.toInt(), 50, 5000);
    readRatio(QStringLiteral("badFpsRatio"), m_badFpsRatio);
    text = configValue(QStringLiteral("badLostRate"));
    if (!text.isEmpty())
        m_badLostRate = std::max(text.toInt(), 1);
    readRatio(QStringLiteral("badDelayRatio"), m_badDelayRatio);
    readRatio(QStringLiteral("badLostRateRatio"), m_badLostRateRatio);
}

void DefaultNetworkQualityPolicy::onNetworkStateChanged(bool connected)
{
    qDebug().noquote() << "DefaultNetworkQualityPolicy::onNetworkStateChanged: connected=" +
                              QString(connected ? QStringLiteral("true") : QStringLiteral("false"));
    emit NotificationCenter::instance()->signal_networkStateChanged(connected);
}

void DefaultNetworkQualityPolicy::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || m_timerId == -1) {
        NetworkQualityPolicy::timerEvent(event);
        return;
    }
    const bool fpsIsBad = m_fpsSamples > 0 && m_expectedFpsSum > 0 &&
                          float(m_fpsSum) / float(m_expectedFpsSum) < m_badFpsRatio;
    const bool delayIsBad = m_delaySamples > 0 && float(m_badDelayCount) / float(m_delaySamples) > m_badDelayRatio;
    const bool lostRateIsBad =
        m_lostSamples > 0 && float(m_badLostCount) / float(m_lostSamples) > m_badLostRateRatio;
    if (delayIsBad || lostRateIsBad) {
        qDebug().nospace() << "DefaultNetworkQualityPolicy::timerEvent: delayIsBad=" << delayIsBad
                           << ", fpsIsBad=" << fpsIsBad << ", lostRateIsBad=" << lostRateIsBad;
        emit signal_qualityUpdated(NetworkQualityBad);
    } else {
        emit signal_qualityUpdated(NetworkQualityGood);
    }
    clearCounters();
}

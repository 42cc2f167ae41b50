/*
 * Turns volume changes into spans of speech and adds them up between timer reports. A level at or
 * above kSpeakingLevel opens a span, a lower one closes it into m_accumulated, and each handled
 * timer tick reports that sum plus the part of a span still open. stop() keeps the unreported
 * seconds for the next start(), while reset() discards them.
 */
#include "controller/speakingtimehandler/SpeakingTimeHandler.h"

#include "ClientContext.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "plugins/PluginContext.h"

#include <QDateTime>
#include <QDebug>
#include <QTimerEvent>

namespace {

// Speaking starts at this volume level.
constexpr int kSpeakingLevel = StreamVolumeLevel4;

} // namespace

SpeakingTimeHandler::Environment SpeakingTimeHandler::defaultEnvironment()
{
    Environment environment;
    environment.nowSeconds = [] { return QDateTime::currentSecsSinceEpoch(); };
    // The context is looked up at each report, so a plug-in context that comes or goes later is
    // respected; without one the seconds are dropped.
    environment.report = [](int seconds) {
        ClientContext *context = ClientContext::instance();
        if (PluginContext *plugin = context ? context->getPluginContext() : nullptr)
            plugin->onSpeakingTime(seconds);
    };
    return environment;
}

SpeakingTimeHandler::SpeakingTimeHandler(QObject *parent) : SpeakingTimeHandler(defaultEnvironment(), parent)
{
}

SpeakingTimeHandler::SpeakingTimeHandler(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment))
{
}

void SpeakingTimeHandler::start()
{
    if (m_running)
        return;
    m_state = UserManager::instance()->getCurrentUserState();
    if (m_state)
        connect(m_state, &UserState::signal_onStreamVolumeChanged, this,
                &SpeakingTimeHandler::slot_streamVolumedChanged, Qt::UniqueConnection);
    if (m_timerId == 0)
        m_timerId = startTimer(m_environment.reportIntervalMs, Qt::CoarseTimer);
    m_running = true;
}

void SpeakingTimeHandler::stop()
{
    if (m_state)
        disconnect(m_state, &UserState::signal_onStreamVolumeChanged, this,
                   &SpeakingTimeHandler::slot_streamVolumedChanged);
    // With m_state null, a later start() looks up the current user afresh.
    m_state = nullptr;
    stopTimer();
    // The seconds stay in m_accumulated: a span opened at 1000 and stopped at 1007 gives 7 in the
    // first report after the next start().
    closeSpan();
    m_running = false;
}

void SpeakingTimeHandler::reset()
{
    stopTimer();
    m_accumulated = 0;
    // An open span is dropped too: kept, the next class's first report would count the time in between.
    m_spanStart = 0;
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = nullptr;
    m_running = false;
    qDebug() << "SpeakingTimeHandler:reset";
}

void SpeakingTimeHandler::stopTimer()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void SpeakingTimeHandler::closeSpan()
{
    if (m_spanStart == 0)
        return;
    m_accumulated += qint32(m_environment.nowSeconds() - m_spanStart);
    m_spanStart = 0;
}

// Repeated loud levels keep the first start time: level 5 at 1000 and 1003, then level 2 at 1008,
// makes one span of 8 seconds.
void SpeakingTimeHandler::slot_streamVolumedChanged(QString userId, StreamVolumeLevel level)
{
    Q_UNUSED(userId) // only the current user's state is connected
    if (level < kSpeakingLevel)
        closeSpan();
    else if (m_spanStart == 0)
        m_spanStart = m_environment.nowSeconds();
}

void SpeakingTimeHandler::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    if (!m_running)
        return;
    const qint64 now = m_environment.nowSeconds();
    qint64 total = m_accumulated;
    if (m_spanStart != 0) {
        // Restarted at each report rather than counted from its beginning again, so a long speech
        // is not reported twice over.
        total += now - m_spanStart;
        m_spanStart = now;
    }
    // Cleared so that closed spans are reported once; a silent interval then reports 0.
    m_accumulated = 0;
    m_environment.report(int(total));
}

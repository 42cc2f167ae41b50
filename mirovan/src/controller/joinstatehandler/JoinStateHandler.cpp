/*
 * Follows the separate joins that entering a class consists of (media, channel, whiteboard and
 * document recovery) and turns them into one result for the user. Each start call marks its join
 * as started and clears its outcome, and the matching finished call records it. A success then
 * leads to checkIsAllConnectSuccess and a media, channel or whiteboard failure to
 * checkConnectFailed, and both report through notifyResult, which changes the toasts and emits
 * signal_stop_join_waiting. Timers handled in timerEvent stand in for media, whiteboard and
 * recovery answers that do not come. Start and finished calls are ignored unless the current class
 * is waiting or running.
 */
#include "controller/joinstatehandler/JoinStateHandler.h"

#include "ClientContext.h"
#include "controller/connectstatehandler/ConnectStateHandler.h"
#include "model/ClassEntry.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDebug>
#include <QTimerEvent>

namespace {

// Joins are followed only while the current class is waiting or running.
bool isClassJoinable()
{
    // A missing context or no current class counts as not joinable, so late callbacks after
    // leaving do nothing.
    const ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    return entry && entry->isNotEnded();
}

// The limit must be exceeded in whole seconds: at 30 the media join still waits, at 31 it has
// timed out. It is noticed at the next tick of the check timer, so the real wait can be a little
// longer.
const int kAvTimeoutSeconds = 30;
const int kVirovovuTimeoutSeconds = 50;

} // namespace

JoinStateHandler::~JoinStateHandler()
{
    reset();
}

void JoinStateHandler::startShowWaitingTip()
{
    if (!isClassJoinable())
        return;
    qDebug() << "JoinStateHandler::start Show connecting Tip";
    // The id is kept because notifyResult later rewrites this toast with the failure text or
    // closes it on success.
    m_waitingTipId = showToast(StayToast, QStringLiteral("waitingconnect"), 5000);
    emit NotificationCenter::instance()->signal_start_join_waiting();
}

void JoinStateHandler::startAvJoin()
{
    if (!isClassJoinable())
        return;
    qDebug() << "JoinStateHandler:av join";
    m_avJoinStartTime = m_timing.now();
    m_avOk = false;
    m_avDone = false;
    m_avStarted = true;
    // A check timer that is already running is left alone. That does not shorten a repeated join,
    // since the timeout is measured from the start time set above and not from the timer.
    startAVCheckTimeOutTimer();
}

void JoinStateHandler::startVirovovuJoin()
{
    if (!isClassJoinable())
        return;
    qDebug() << "JoinStateHandler:virovovu join";
    m_virovovuOk = false;
    m_virovovuDone = false;
    m_virovovuStarted = true;
    m_virovovuJoinStartTime = m_timing.now();
    startVirovovuCheckTimer();
}

void JoinStateHandler::startChannelJoin()
{
    if (!isClassJoinable())
        return;
    qDebug() << "JoinStateHandler:channel join";
    m_channelOk = false;
    m_channelDone = false;
    // The channel has no check timer here, so its join ends only through channelJoinFinished.
    m_channelStarted = true;
}

void JoinStateHandler::startRecoverDoc()
{
    // Comes before the class check so that a wait left from an earlier recovery cannot run out and
    // mark this one as failed.
    stopTimer(m_recoverWaitTimer);
    if (!isClassJoinable())
        return;
    m_docRecoverStarted = true;
    m_docRecoverDone = false;
    m_docRecoverOk = false;
    qDebug() << "JoinStateHandler:startRecoverDoc";
    // Operation stays disabled until recoverDocFinished enables it again, whether the recovery
    // worked or not.
    emit NotificationCenter::instance()->signal_enable_user_operate(false);
}

void JoinStateHandler::avJoinFinished(bool ok)
{
    if (!isClassJoinable())
        return;
    qDebug() << "JoinStateHandler:av join finished:" << ok;
    m_avDone = true;
    if (ok) {
        // Only the first success triggers the overall check; a repeated one would report the same
        // result again.
        if (!m_avOk) {
            m_avOk = true;
            checkIsAllConnectSuccess();
        }
        return;
    }
    // A media failure after a success leaves avOk as it was.
    checkConnectFailed(JoinStateMediaFailed);
}

void JoinStateHandler::channelJoinFinished(bool ok)
{
    if (!isClassJoinable())
        return;
    qDebug() << "JoinStateHandler:channel join finished:" << ok;
    m_channelDone = true;
    if (ok) {
        if (!m_channelOk) {
            m_channelOk = true;
            checkIsAllConnectSuccess();
        }
        // If the check above already reported success, the tip is closed and its id is 0, so this
        // does nothing.
        closeTip(m_channelFailTipId);
        return;
    }
    // Cleared so that a later reconnect counts as a new success and runs the overall check again.
    m_channelOk = false;
    checkConnectFailed(JoinStateChannelFailed);
}

void JoinStateHandler::virovovuJoinFinished(bool ok)
{
    if (!isClassJoinable())
        return;
    qDebug() << "JoinStateHandler:virovovu join finished:" << ok;
    m_virovovuDone = true;
    if (ok) {
        if (!m_virovovuOk) {
            m_virovovuOk = true;
            checkIsAllConnectSuccess();
        }
        closeTip(m_virovovuFailTipId);
        return;
    }
    m_virovovuOk = false;
    checkConnectFailed(JoinStateVirovovuFailed);
}

void JoinStateHandler::recoverDocFinished(bool ok)
{
    stopTimer(m_recoverWaitTimer);
    if (!isClassJoinable())
        return;
    qDebug() << "JoinStateHandler::recoverDocFinished:" << ok;
    // Both flags must be set before the check, which reads them to choose between success, failure
    // and waiting. If another join is still open, nothing is reported now, and the stored outcome
    // is used when that join succeeds.
    m_docRecoverOk = ok;
    m_docRecoverDone = true;
    checkIsAllConnectSuccess();
    emit NotificationCenter::instance()->signal_enable_user_operate(true);
}

void JoinStateHandler::reset()
{
    stopTimer(m_avCheckTimer);
    stopTimer(m_virovovuCheckTimer);
    stopTimer(m_recoverFailedTimer);
    stopTimer(m_recoverWaitTimer);
    m_avStarted = m_channelStarted = m_virovovuStarted = m_docRecoverStarted = false;
    m_channelOk = m_virovovuOk = m_avOk = m_docRecoverOk = false;
    m_docRecoverDone = m_channelDone = m_virovovuDone = m_avDone = false;
    m_virovovuJoinStartTime = QDateTime();
    m_avJoinStartTime = QDateTime();
    // The toasts themselves are left to run out.
    m_waitingTipId = m_channelFailTipId = m_virovovuFailTipId = 0;
    qDebug() << "JoinStateHandler:reset";
}

void JoinStateHandler::startAVCheckTimeOutTimer()
{
    if (m_avCheckTimer != 0)
        return;
    qDebug() << "JoinStateHandler::startAVCheckTimeOutTimer";
    m_avCheckTimer = startTimer(m_timing.checkIntervalMs, Qt::CoarseTimer);
}

void JoinStateHandler::stopAVCheckTimer()
{
    qDebug() << "JoinStateHandler::stopAVCheckTimer";
    stopTimer(m_avCheckTimer);
}

void JoinStateHandler::startVirovovuCheckTimer()
{
    if (m_virovovuCheckTimer != 0)
        return;
    qDebug() << "JoinStateHandler::startVirovovuCheckTimer";
    m_virovovuCheckTimer = startTimer(m_timing.checkIntervalMs, Qt::CoarseTimer);
}

void JoinStateHandler::stopVirovovuCheckTimer()
{
    qDebug() << "JoinStateHandler::stopVirovovuCheckTimer";
    stopTimer(m_virovovuCheckTimer);
}

// A running timer keeps its deadline, so repeated checks cannot push the end of a wait further
// away.
void JoinStateHandler::startOnce(int &timerId, int intervalMs)
{
    if (timerId == 0)
        timerId = startTimer(intervalMs, Qt::CoarseTimer);
}

// An id of 0 means "not running". Taking the field by reference resets it together with the timer,
// so stopping twice is harmless.
void JoinStateHandler::stopTimer(int &timerId)
{
    if (timerId == 0)
        return;
    killTimer(timerId);
    timerId = 0;
}

void JoinStateHandler::closeTip(int &tipId)
{
    if (tipId == 0)
        return;
    closeToast(tipId);
    tipId = 0;
}

void JoinStateHandler::checkIsAllConnectSuccess()
{
    qDebug() << "JoinStateHandler:checkIsAllConnectSuccess";
    // Media and channel must both succeed; the whiteboard counts only when its join was started.
    if (m_channelOk && isVirovovuReady() && m_avOk)
        checkRecoverDocAfterConnectSuccess();
}

// A media failure outranks the others, whichever join called. When channel and whiteboard have
// both failed, the code tells which came last: channel first and whiteboard second gives the
// "VirovovuLast" result.
void JoinStateHandler::checkConnectFailed(eJoinStateResult code)
{
    if (isAvFailed()) {
        qDebug() << "JoinStateHandler:checkConnectFailed:JOIN_AV_FAILED";
        notifyResult(JoinStateMediaFailed);
    } else if (isChannelFailed() && isVirovovuFailed()) {
        qDebug() << "JoinStateHandler:checkConnectFailed:JOIN_CHANNEL_VIROVOVU_FAILED";
        if (code == JoinStateChannelFailed)
            notifyResult(JoinStateChannelAndVirovovuFailedChannelLast);
        else if (code == JoinStateVirovovuFailed)
            notifyResult(JoinStateChannelAndVirovovuFailedVirovovuLast);
        else
            notifyResult(code);
    } else if (isChannelFailed()) {
        qDebug() << "JoinStateHandler:checkConnectFailed:JOIN_CHANNEL_FAILED";
        notifyResult(JoinStateChannelFailed);
    } else if (isVirovovuFailed()) {
        qDebug() << "JoinStateHandler:checkConnectFailed:JOIN_VIROVOVU_FAILED";
        notifyResult(JoinStateVirovovuFailed);
    }
}

void JoinStateHandler::checkRecoverDocAfterConnectSuccess()
{
    qDebug() << "JoinStateHandler::checkRecoverDocAfterConnectSuccess";
    if (!m_docRecoverStarted) {
        notifyResult(JoinStateSuccess);
    } else if (!m_docRecoverDone) {
        qDebug() << "JoinStateHandler:wait doc recover callback";
        // The result is held back until recoverDocFinished is called, by the recovery itself or by
        // this timer when it runs out.
        startOnce(m_recoverWaitTimer, m_timing.recoverWaitMs);
    } else if (m_docRecoverOk) {
        notifyResult(JoinStateSuccess);
    } else {
        notifyResult(JoinStateDocRecoverFailed);
        // A failed recovery does not keep the user out: the failure text stays for this interval,
        // then timerEvent reports success.
        startOnce(m_recoverFailedTimer, m_timing.recoverFailedMs);
        reportKeyTip(ReportModule::common, KeyTipCode::common8, QString());
    }
}

void JoinStateHandler::notifyResult(eJoinStateResult result)
{
    qDebug() << "JoinStateHandler:notifyResult:" << result;
    switch (result) {
    case JoinStateSuccess:
        closeTip(m_waitingTipId);
        closeTip(m_channelFailTipId);
        closeTip(m_virovovuFailTipId);
        ConnectStateHandler::instance()->start();
        break;
    case JoinStateMediaFailed:
        updateToastText(m_waitingTipId, QStringLiteral("streamInitFailed"));
        break;
    case JoinStateChannelFailed:
        updateToastText(m_waitingTipId, QStringLiteral("channelconnectfailed"));
        break;
    case JoinStateVirovovuFailed:
        updateToastText(m_waitingTipId, QStringLiteral("virovovuconnectfailed"));
        break;
    case JoinStateChannelAndVirovovuFailedVirovovuLast:
        // The waiting toast already carries the text of the failure that came first, so the second
        // one gets a toast of its own.
        m_virovovuFailTipId = showToast(StayToast, QStringLiteral("virovovuconnectfailed"), 5000);
        break;
    case JoinStateChannelAndVirovovuFailedChannelLast:
        m_channelFailTipId = showToast(StayToast, QStringLiteral("channelconnectfailed"), 5000);
        break;
    case JoinStateDocRecoverFailed:
        updateToastText(m_waitingTipId, QStringLiteral("docrecoverfailed"));
        break;
    }
    // Emitted for each result, so listeners can get several for one join, such as a failed
    // recovery followed by success.
    emit NotificationCenter::instance()->signal_stop_join_waiting(result);
}

void JoinStateHandler::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    // Qt never hands out 0 as a timer id, so a stopped timer's field cannot match here.
    if (id == m_avCheckTimer) {
        if (!m_avStarted || m_avOk) {
            stopAVCheckTimer();
            return;
        }
        if (m_avJoinStartTime.isValid() && m_avJoinStartTime.secsTo(m_timing.now()) > kAvTimeoutSeconds) {
            qDebug() << "JoinStateHandler::timerEvent:av timeout";
            // Recorded as a finished failure before checkConnectFailed runs, since that decides
            // from the stored state.
            m_avOk = false;
            m_avDone = true;
            reportKeyEventWithLevel(ReportEvent::avJoinRet, KeyTipCode::media1000, ReportEvent::avJoinRet, 1,
                                    QStringLiteral("timeout"));
            stopAVCheckTimer();
            checkConnectFailed(JoinStateMediaFailed);
        }
    } else if (id == m_virovovuCheckTimer) {
        if (!m_virovovuStarted || m_virovovuOk) {
            stopVirovovuCheckTimer();
            return;
        }
        if (m_virovovuJoinStartTime.isValid() &&
            m_virovovuJoinStartTime.secsTo(m_timing.now()) > kVirovovuTimeoutSeconds) {
            qDebug() << "JoinStateHandler::timerEvent:virovovu timeout";
            m_virovovuOk = false;
            m_virovovuDone = true;
            stopVirovovuCheckTimer();
            checkConnectFailed(JoinStateVirovovuFailed);
            reportVirovovuEnterRoomResult(1, QStringLiteral("timeout"));
        }
    } else if (id == m_recoverFailedTimer) {
        // Qt timers repeat until killed, so stopping at the first tick is what makes this one fire
        // once.
        stopTimer(m_recoverFailedTimer);
        notifyResult(JoinStateSuccess);
    } else if (id == m_recoverWaitTimer) {
        stopTimer(m_recoverWaitTimer);
        recoverDocFinished(false);
    } else {
        QObject::timerEvent(event);
    }
}

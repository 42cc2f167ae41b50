/*
 * A press or a direct set goes three ways at once: to the current user's state, to m_pressed and
 * to the signal. A non-zero m_timerId marks a running hold, which makes release() do nothing until
 * timerEvent() or reset() has cleared it.
 */
#include "controller/speakingtimehandler/HandsUpHandler.h"

#include "model/UserManager.h"
#include "model/UserState.h"

#include <QTimerEvent>

HandsUpHandler::HandsUpHandler(int holdMs, QObject *parent) : QObject(parent), m_holdMs(holdMs)
{
}

HandsUpHandler::~HandsUpHandler()
{
    stopTimer();
}

void HandsUpHandler::setCurrentHandUp(bool up)
{
    if (UserState *state = UserManager::instance()->getCurrentUserState())
        state->setHandUp(up);
}

void HandsUpHandler::stopTimer()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void HandsUpHandler::press()
{
    m_pressed = true;
    onPressed();
    if (m_holdMs > 0) {
        // Another press during the hold drops the old timer, so the hold time counts from the
        // latest press.
        stopTimer();
        m_timerId = startTimer(m_holdMs, Qt::CoarseTimer);
    }
}

void HandsUpHandler::onPressed()
{
    if (!m_pressed)
        return;
    setCurrentHandUp(true);
    emit signal_handsUp(true);
}

void HandsUpHandler::release()
{
    if (!m_pressed || m_timerId != 0)
        return;
    setCurrentHandUp(false);
    m_pressed = false;
    emit signal_handsUp(false);
}

void HandsUpHandler::setHandsUp(bool up)
{
    setCurrentHandUp(up);
    m_pressed = up;
    emit signal_handsUp(up);
}

void HandsUpHandler::reset()
{
    stopTimer();
    setCurrentHandUp(false);
    m_pressed = false;
}

void HandsUpHandler::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    // The id must be cleared first: release() returns early while m_timerId is non-zero, and the
    // hand would stay up.
    stopTimer();
    release();
}

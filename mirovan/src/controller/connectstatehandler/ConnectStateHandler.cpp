/*
 * Tracks channel and whiteboard drops separately and reports them through
 * NotificationCenter::signal_net_disconnect. Events before start() change nothing. Each drop sends
 * true, but false goes out only when no connection is left down. The toast belongs to the channel
 * alone, and m_tipId, 0 while none is open, prevents a second one.
 */
#include "controller/connectstatehandler/ConnectStateHandler.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDebug>

ConnectStateHandler::~ConnectStateHandler()
{
    reset();
}

void ConnectStateHandler::start()
{
    // The drop flags are kept here; reset() clears them.
    m_started = true;
    closeReconnectingTip();
    qDebug() << "ConnectStateHandler::start";
}

void ConnectStateHandler::reset()
{
    m_started = false;
    m_virovovuDisconnected = false;
    m_channelDisconnected = false;
    closeReconnectingTip();
    qDebug() << "ConnectStateHandler::reset";
}

void ConnectStateHandler::onChannelDisconnect()
{
    qDebug() << "ConnectStateHandler::onChannelDisconnect";
    if (!m_started)
        return;
    m_channelDisconnected = true;
    showReconnectingTip();
    emit NotificationCenter::instance()->signal_net_disconnect(true);
}

void ConnectStateHandler::onChannelReconnect()
{
    if (!m_started)
        return;
    qDebug() << "ConnectStateHandler::onChannelReconnect";
    if (!m_channelDisconnected)
        return;
    m_channelDisconnected = false;
    // With the whiteboard still down, toast and all-clear are left to onVirovovuReconnect(), which
    // makes the mirrored check.
    if (!m_virovovuDisconnected) {
        closeReconnectingTip();
        emit NotificationCenter::instance()->signal_net_disconnect(false);
    }
}

void ConnectStateHandler::onVirovovuDisconnect()
{
    if (!m_started)
        return;
    qDebug() << "ConnectStateHandler::onVirovovuDisconnect";
    m_virovovuDisconnected = true;
    emit NotificationCenter::instance()->signal_net_disconnect(true);
}

void ConnectStateHandler::onVirovovuReconnect()
{
    if (!m_started)
        return;
    qDebug() << "ConnectStateHandler::onVirovovuReconnect";
    if (!m_virovovuDisconnected)
        return;
    m_virovovuDisconnected = false;
    if (!m_channelDisconnected) {
        closeReconnectingTip();
        emit NotificationCenter::instance()->signal_net_disconnect(false);
    }
}

void ConnectStateHandler::showReconnectingTip()
{
    if (m_tipId != 0)
        return;
    const ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    // An ended class, or none, gets no toast, though the caller still sends its signal.
    if (!entry || !entry->isNotEnded())
        return;
    m_tipId = showToast(StayToast, QStringLiteral("reconnecting"), 5000);
}

void ConnectStateHandler::closeReconnectingTip()
{
    if (m_tipId == 0)
        return;
    closeToast(m_tipId);
    m_tipId = 0;
}

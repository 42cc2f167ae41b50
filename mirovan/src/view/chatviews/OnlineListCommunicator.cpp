/*
 * Member-list requests go straight to MsgChannelManager while logged in; while logged out the
 * range is parked in one slot and sent from onLoginChanged. Searches skip that gate and go out at
 * once, and answers pass through unread.
 */
#include "view/chatviews/OnlineListCommunicator.h"

#include "adapter/channelmanager/MsgChannelManager.h"

void CommunicatorBase::setLoggedIn(bool loggedIn)
{
    if (m_loggedIn == loggedIn)
        return;
    // Stored before the hook runs, so an override that asks isLoggedIn sees the new state.
    m_loggedIn = loggedIn;
    onLoginChanged(loggedIn);
}

void OnlineListCommunicator::reset()
{
    setLoggedIn(false);
    m_requestPending = false;
}

void OnlineListCommunicator::sendOnlineMemberListReq(int start, int end)
{
    if (!isLoggedIn()) {
        // A later request overwrites the parked one: 0..19 and then 20..39 sends just 20..39 at
        // login.
        m_requestPending = true;
        m_pendingStart = start;
        m_pendingEnd = end;
        return;
    }
    MsgChannelManager::instance()->sendOnlineMembeListReq(start, end);
}

void OnlineListCommunicator::sendSearchMembersReq(const QString &searchText)
{
    MsgChannelManager::instance()->sendLargeClassMemberSearchReq(searchText);
}

void OnlineListCommunicator::onLoginChanged(bool loggedIn)
{
    if (!loggedIn || !m_requestPending)
        return;
    m_requestPending = false;
    MsgChannelManager::instance()->sendOnlineMembeListReq(m_pendingStart, m_pendingEnd);
}

void OnlineListCommunicator::slot_onRecvOnlineMemberData(QString dataArray)
{
    emit signal_onlineMemberData(dataArray);
}

void OnlineListCommunicator::slot_onRecvMemberStateChange(QString userdata)
{
    emit signal_memberStateChange(userdata);
}

void OnlineListCommunicator::slot_onRecvSearchResultData(QString dataArray)
{
    emit signal_searchResultData(dataArray);
}

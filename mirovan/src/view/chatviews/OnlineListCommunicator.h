#pragma once
// The member list's line to the signalling channel: asks for pages of online members and for
// member searches, and hands the channel's answers on as signals. Until the member list views
// exist it only keeps the login state and relays the texts.
#include <QObject>
#include <QString>

class CommunicatorBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void setLoggedIn(bool loggedIn);
    bool isLoggedIn() const { return m_loggedIn; }

protected:
    virtual void onLoginChanged(bool loggedIn) = 0;

private:
    bool m_loggedIn = false;
};

class OnlineListCommunicator : public CommunicatorBase
{
    Q_OBJECT
public:
    using CommunicatorBase::CommunicatorBase;

    // Clears the login state and a pending member-list request.
    virtual void reset();
    // Asks for members start..end; while logged out the request waits for the next login.
    void sendOnlineMemberListReq(int start, int end);
    void sendSearchMembersReq(const QString &searchText);

signals:
    void signal_onlineMemberData(QString dataArray);
    void signal_memberStateChange(QString userdata);
    void signal_searchResultData(QString dataArray);

public slots:
    void slot_onRecvOnlineMemberData(QString dataArray);
    void slot_onRecvMemberStateChange(QString userdata);
    void slot_onRecvSearchResultData(QString dataArray);

protected:
    void onLoginChanged(bool loggedIn) override;

private:
    bool m_requestPending = false;
    int m_pendingStart = 0;
    int m_pendingEnd = 0;
};

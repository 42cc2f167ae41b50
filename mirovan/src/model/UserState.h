#pragma once
// One user's classroom state in the current class (hand-up, whiteboard authorisation with its
// document mode, reward stars, presence, volume level), kept in step between the clients by the
// small JSON state commands of the signalling message "userState". UserManager owns every state.
#include "model/StreamTypes.h"

#include <QObject>
#include <QString>

class UserState : public QObject
{
    Q_OBJECT
public:
    UserState(const QString &id, int starCount, QObject *parent = nullptr);
    // Announces the user as unauthorised, unless UserManager already did when it let the state go.
    ~UserState() override;

    QString getId() const { return m_id; }
    bool isHandUp() const { return m_handUp; }
    bool isAuthorized() const { return m_authorized; }
    bool getDocMode() const { return m_docMode; }
    int getStarCount() const { return m_starCount; }
    bool isStarCountKnown() const { return m_starCountKnown; }
    bool isOnline() const { return m_online; }
    bool isJoined() const { return m_joined; }
    StreamVolumeLevel getVolumeLevel() const { return m_volumeLevel; }
    // The authorisation last asked for, also while its acknowledgement is awaited.
    bool isRequestedAuthorized() const { return m_requestedAuthorized; }
    // The authorisation last given by setAuthorized; a reset leaves it, so a user back online
    // can be given it again.
    bool lastAuthorized() const { return m_lastAuthorized; }
    bool isCoursewareAuthorized() const { return m_coursewareAuthorized; }

    void setOnline(bool online) { m_online = online; }
    void setJoined(bool joined) { m_joined = joined; }
    void setStarCountKnown(bool known) { m_starCountKnown = known; }
    void setCoursewareAuthorized(bool authorized) { m_coursewareAuthorized = authorized; }

    // Raises or lowers the hand; only the current user's own state tells the class.
    void setHandUp(bool handUp);
    // With needAck the confirmed flag waits for the user's "authorizeAck". Another user's state
    // sends the "authorize" command and the note-board state to that user.
    void setAuthorized(bool authorized, bool docMode, bool needAck);
    void notifyAuthorized();
    void notifyCoursewareAuthorized();

    // The "sync" commands with the current values.
    void sendSyncState(const QString &receiver);
    void sendAuthorizeSync(const QString &receiver);
    void sendStarSync(const QString &receiver);
    void sendHandUpSync(const QString &receiver);

    // Takes effect only once the star count is known, and only when it changes.
    void setStarCount(int count);
    void setVolumeLevel(StreamVolumeLevel level);
    // Back to the state of a user who has not joined; docMode, online and volume stay.
    void reset();

    // Applies a received state command. A command that grants rights is applied only when its
    // sender may grant them (the class's teacher or an assistant; for an acknowledgement also
    // the state's own user); others are logged and dropped.
    void applyStates(const QString &text, const QString &senderId = QString());

signals:
    void signal_userAuthorized(QString usrid, bool authorized);
    void signal_userAuthorizedCoursware(QString usrid, bool authorized);
    void signal_userStarCountChanged(QString usrid, int count);
    void signal_onStreamVolumeChanged(QString userid, StreamVolumeLevel volume);

private slots:
    void onRewardChanged(const QString &userid, int all_cnt, int user_cnt);

private:
    friend class UserManager;
    // Called by UserManager when the state leaves its table: the announcement of the
    // destructor happens now, since the deletion itself waits for the event loop.
    void retire();

    bool isOwnState() const;
    bool senderMayGrant(const QString &senderId) const;
    // A hand goes up or down only for the user himself, the teacher or an assistant.
    bool senderMayRaiseHand(const QString &senderId) const;
    void send(const QString &states, const QString &receiver) const;

    QString m_id;
    bool m_handUp = false;
    bool m_authorized = false;
    bool m_docMode = false;
    int m_starCount = 0;
    bool m_starCountKnown = false;
    bool m_online = false;
    bool m_joined = false;
    StreamVolumeLevel m_volumeLevel = StreamVolumeLevel0;
    bool m_requestedAuthorized = false;
    bool m_lastAuthorized = false;
    bool m_coursewareAuthorized = false;
    bool m_retired = false;
};

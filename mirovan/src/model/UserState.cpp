/*
 * Local setters change the flags and send them out as JSON commands, while applyStates takes the
 * commands of other clients and writes the same flags after checking the sender. Authorisation may
 * need a round trip: setAuthorized sends "authorize", the asked client applies it and answers
 * "authorizeAck", and that answer sets the confirmed flag on the asking side. Star counts arrive
 * separately, through the reward connection made in the constructor.
 */
#include "model/UserState.h"

#include "ClientContext.h"
#include "logtext/LoggedMessage.h"
#include "model/ModelHost.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "utils/json/Json.h"

#include <QDebug>

namespace {

const QString kHandUpFormat = QStringLiteral("{\"cmd\": \"%1\",\"result\": %2,\"needAck\": 0}");
const QString kAuthorizeFormat = QStringLiteral("{\"cmd\": \"%1\",\"result\": %2, \"docMode\":%3, \"needAck\": %4}");
const QString kAuthorizeAckFormat = QStringLiteral("{\"cmd\":\"%1\",\"result\":%2}");
// Each arg() call fills the lowest-numbered marker left, so the values have to be passed in the
// order of the numbers. With the hand up, no authorisation, no document mode and 5 stars,
// sendSyncState yields {"cmd": "sync", "handup": 1, "authorize": 0, "docMode": 0, "starNum": 5}.
const QString kSyncStateFormat =
    QStringLiteral("{\"cmd\": \"%1\", \"handup\": %2, \"authorize\": %3, \"docMode\": %4, \"starNum\": %5}");
const QString kAuthorizeSyncFormat = QStringLiteral("{\"cmd\": \"%1\",\"authorize\": %2, \"docMode\":\"%3\" }");
const QString kStarSyncFormat = QStringLiteral("{\"cmd\": \"%1\", \"starNum\": %2}");
const QString kHandUpSyncFormat = QStringLiteral("{\"cmd\": \"%1\",\"handup\": %2}");

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A received flag counts only when it is not empty, and is true exactly for "1".
bool readFlag(Json &json, const QString &key, bool &value)
{
    const QString text = json.getString(key);
    // The value stays as it was, so an empty text neither lowers a hand nor withdraws a right.
    if (text.isEmpty())
        return false;
    value = text == QLatin1String("1");
    return true;
}

} // namespace

// The start count is held but not yet known: setStarCount ignores calls until onRewardChanged or
// setStarCountKnown marks it known.
UserState::UserState(const QString &id, int starCount, QObject *parent)
    : QObject(parent), m_id(id), m_starCount(starCount)
{
    modelHost().connectRewardChanges(this, [this](const QString &userId, int all, int user) {
        onRewardChanged(userId, all, user);
    });
}

UserState::~UserState()
{
    if (!m_retired)
        reset();
}

void UserState::retire()
{
    if (m_retired)
        return;
    // The reset emits the unauthorised signal; the flag set after it keeps the destructor from
    // emitting a second one.
    reset();
    m_retired = true;
    modelHost().disconnectBusinessService(this);
}

bool UserState::isOwnState() const
{
    return UserManager::instance()->getCurrentUserState() == this;
}

bool UserState::senderMayGrant(const QString &senderId) const
{
    return UserManager::instance()->isTeacherOrAssistant(senderId);
}

bool UserState::senderMayRaiseHand(const QString &senderId) const
{
    if (senderId.isEmpty())
        return false;
    // This client's own teacher or assistant changes hands locally (a student gone offline).
    const User *current = UserManager::instance()->getCurrentUser();
    const bool ownTeacher = current && current->getId() == senderId && (current->isTeacher() || current->isAssistant());
    return senderId == m_id || ownTeacher || senderMayGrant(senderId);
}

void UserState::send(const QString &states, const QString &receiver) const
{
    modelHost().sendUserState(m_id, states, receiver);
}

void UserState::setHandUp(bool handUp)
{
    m_handUp = handUp;
    if (isOwnState())
        send(kHandUpFormat.arg(QStringLiteral("handup"), flag(handUp)), QString());
}

void UserState::setAuthorized(bool authorized, bool docMode, bool needAck)
{
    // When a right is granted with needAck, m_authorized stays false and m_requestedAuthorized
    // turns true, {"cmd": "authorize","result": 1, "docMode":0, "needAck": 1} goes out, and
    // m_authorized follows once applyStates gets the user's authorizeAck. No signal is emitted
    // here; notifyAuthorized does that.
    if (!needAck) {
        m_authorized = authorized;
        m_docMode = docMode;
    }
    m_requestedAuthorized = authorized;
    m_lastAuthorized = authorized;
    if (isOwnState())
        return;
    send(kAuthorizeFormat.arg(QStringLiteral("authorize"), flag(authorized), flag(docMode), flag(needAck)), m_id);
    modelHost().syncNoteState(1, authorized, m_id);
}

void UserState::notifyAuthorized()
{
    emit signal_userAuthorized(m_id, m_authorized);
}

void UserState::notifyCoursewareAuthorized()
{
    emit signal_userAuthorizedCoursware(m_id, m_coursewareAuthorized);
}

void UserState::sendSyncState(const QString &receiver)
{
    send(kSyncStateFormat.arg(QStringLiteral("sync"), flag(m_handUp), flag(m_authorized), flag(m_docMode),
                              QString::number(m_starCount)),
         receiver);
}

void UserState::sendAuthorizeSync(const QString &receiver)
{
    send(kAuthorizeSyncFormat.arg(QStringLiteral("sync"), flag(m_authorized), flag(m_docMode)), receiver);
}

void UserState::sendStarSync(const QString &receiver)
{
    send(kStarSyncFormat.arg(QStringLiteral("sync"), QString::number(m_starCount)), receiver);
}

void UserState::sendHandUpSync(const QString &receiver)
{
    send(kHandUpSyncFormat.arg(QStringLiteral("sync"), flag(m_handUp)), receiver);
}

void UserState::setStarCount(int count)
{
    if (!m_starCountKnown || count == m_starCount)
        return;
    // Stored before the signal, so a directly connected slot that calls getStarCount reads the new
    // count.
    m_starCount = count;
    emit signal_userStarCountChanged(m_id, count);
    modelHost().announceRankScore(m_id, count);
}

void UserState::onRewardChanged(const QString &userid, int all_cnt, int user_cnt)
{
    Q_UNUSED(all_cnt)
    if (userid != m_id)
        return;
    // Set first, or setStarCount would drop this count. For a state created with 3 stars, a
    // reported 3 only marks the count known; a later 4 is stored, signalled and announced.
    m_starCountKnown = true;
    setStarCount(user_cnt);
}

void UserState::setVolumeLevel(StreamVolumeLevel level)
{
    m_volumeLevel = level;
    emit signal_onStreamVolumeChanged(m_id, level);
}

void UserState::reset()
{
    m_handUp = false;
    m_authorized = false;
    m_requestedAuthorized = false;
    m_starCount = 0;
    m_starCountKnown = false;
    m_joined = false;
    m_coursewareAuthorized = false;
    // Emitted even when the user was not authorised, so listeners may get false twice in a row.
    emit signal_userAuthorized(m_id, false);
}

void UserState::applyStates(const QString &text, const QString &senderId)
{
    Json json(text);
    const QString cmd = json.getString(QStringLiteral("cmd"));
    // The sender is checked, else any member could raise hands or hand out rights for others.
    if (cmd == QLatin1String("handup")) {
        if (!senderMayRaiseHand(senderId)) {
            qWarning().noquote() << "UserState::applyStates: hand of " + loggedMessage(m_id) + " from " +
                                        loggedMessage(senderId) +
                                        " dropped: the sender is neither that user nor the teacher or an assistant";
            return;
        }
        readFlag(json, QStringLiteral("result"), m_handUp);
    } else if (cmd == QLatin1String("authorize")) {
        if (!senderMayGrant(senderId)) {
            qWarning().noquote() << "UserState::applyStates: authorize for " + loggedMessage(m_id) + " from " +
                                        loggedMessage(senderId) +
                                        " dropped: the sender is neither the teacher nor an assistant";
            return;
        }
        const QString result = json.getString(QStringLiteral("result"));
        if (!result.isEmpty()) {
            m_authorized = result == QLatin1String("1");
            emit signal_userAuthorized(m_id, m_authorized);
            // Answered only after the flag is stored, since the reply reports m_authorized: an
            // authorize with result "0" is acknowledged with {"cmd":"authorizeAck","result":0}.
            if (json.getInt(QStringLiteral("needAck"), 0) != 0)
                send(kAuthorizeAckFormat.arg(QStringLiteral("authorizeAck"), flag(m_authorized)), QString());
        }
        modelHost().reportVirovovuAuthorized(result == QLatin1String("1"));
    } else if (cmd == QLatin1String("authorizeAck")) {
        // Only the user who was asked, or whoever may grant, confirms an authorisation.
        if ((senderId.isEmpty() || senderId != m_id) && !senderMayGrant(senderId)) {
            qWarning().noquote() << "UserState::applyStates: authorizeAck for " + loggedMessage(m_id) + " from " +
                                        loggedMessage(senderId) + " dropped: the sender is not that user";
            return;
        }
        // Stays false when the result is empty: m_authorized then keeps its value and nothing is
        // signalled, but a teacher's client still reports false.
        bool acknowledged = false;
        if (readFlag(json, QStringLiteral("result"), m_authorized)) {
            emit signal_userAuthorized(m_id, m_authorized);
            acknowledged = m_authorized;
        }
        const User *current = UserManager::instance()->getCurrentUser();
        if (current && current->isTeacher())
            modelHost().reportVirovovuAuthResult(acknowledged, m_id, 0);
    } else if (cmd == QLatin1String("sync")) {
        // The two halves of a sync are judged separately. A student's own sync with handup "1" and
        // authorize "1" raises his hand, and then its authorisation is logged and dropped.
        if (senderMayRaiseHand(senderId))
            readFlag(json, QStringLiteral("handup"), m_handUp);
        else if (!json.getString(QStringLiteral("handup")).isEmpty())
            qWarning().noquote() << "UserState::applyStates: sync of the hand of " + loggedMessage(m_id) + " from " +
                                        loggedMessage(senderId) +
                                        " dropped: the sender is neither that user nor the teacher or an assistant";
        const QString authorize = json.getString(QStringLiteral("authorize"));
        // An empty authorize text ends the sync before the grant check, so a student who syncs
        // just his hand causes no warning about rights.
        if (authorize.isEmpty())
            return;
        if (!senderMayGrant(senderId)) {
            qWarning().noquote() << "UserState::applyStates: sync of the authorisation for " + loggedMessage(m_id) +
                                        " from " + loggedMessage(senderId) +
                                        " dropped: the sender is neither the teacher nor an assistant";
            return;
        }
        m_authorized = authorize == QLatin1String("1");
        emit signal_userAuthorized(m_id, m_authorized);
    }
}

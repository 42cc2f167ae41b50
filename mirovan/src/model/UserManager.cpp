#include "model/UserManager.h"

#include "ClientContext.h"
#include "Profile.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/ModelHost.h"
#include "model/User.h"
#include "model/UserState.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QVariantMap>

namespace {

// The manager exists before main runs, so that nothing ever sees it missing.
UserManager *const earlyInstance = UserManager::instance();

} // namespace

UserManager *UserManager::instance()
{
    static UserManager *const manager = new UserManager();
    return manager;
}

void UserManager::noteCurrentAssistant()
{
    if (m_current && m_current->isAssistant() && !m_assistantIds.contains(m_current->getId()))
        m_assistantIds.append(m_current->getId());
}

void UserManager::noteServerMember(const QString &userId, const QString &role, bool present)
{
    if (userId.isEmpty() || (m_current && m_current->getId() == userId))
        return;
    const bool assistant = role == QLatin1String("assistant") || role == QLatin1String("3");
    if (present && assistant) {
        if (!m_assistantIds.contains(userId)) {
            qInfo().noquote() << "UserManager: the server names an assistant:" + loggedMessage(userId);
            m_assistantIds.append(userId);
        }
    } else if (m_assistantIds.removeAll(userId) > 0) {
        qInfo().noquote() << "UserManager: no longer an assistant:" + loggedMessage(userId);
    }
}

bool UserManager::isTeacherOrAssistant(const QString &userId) const
{
    if (userId.isEmpty())
        return false;
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (entry && entry->getTeacherId() == userId)
        return true;
    return m_assistantIds.contains(userId);
}

UserState *UserManager::insertState(const QString &id, int starCount)
{
    auto *state = new UserState(id, starCount, this);
    m_states.insert(id, state);
    return state;
}

void UserManager::dropState(const QString &id)
{
    UserState *state = m_states.take(id);
    if (!state)
        return;
    state->retire();
    state->deleteLater();
}

void UserManager::dropUser(User *user)
{
    user->deleteLater();
}

// A record's own type lists no assistant, since any member can write it and an assistant may grant
// rights: only the server names one (see getAssistantIds).
User *UserManager::addUser(const QString &userJson)
{
    auto *parsed = new User(userJson);
    User *held = m_users.value(parsed->getId());
    if (held) {
        held->setType(parsed->getType());
        held->setName(parsed->getName());
        held->setAvatar(parsed->getAvatar());
        held->setExtra(parsed->getExtra());
        held->setToken(parsed->getToken());
        held->setPassword(parsed->getPassword());
        held->setClientType(parsed->getClientType());
        delete parsed;
    } else {
        held = parsed;
        held->setParent(this);
        m_users.insert(held->getId(), held);
        if (!m_states.contains(held->getId()))
            insertState(held->getId(), 0);
    }
    return held;
}

User *UserManager::setCurrentUser(const QString &userJson)
{
    m_current = addUser(userJson);
    noteCurrentAssistant();
    return m_current;
}

User *UserManager::addOrUpdateUser(const QString &id, const QString &name, const QString &type,
                                   const QString &mobile, const QString &avatar)
{
    // As in addUser, the type given here (from a member's own messages) lists no assistant.
    User *held = m_users.value(id);
    if (held) {
        held->setType(type);
        held->setName(name);
        held->setAvatar(avatar);
    } else {
        held = new User(id, name, QString(), type, QString(), QString(), avatar, mobile);
        held->setParent(this);
        m_users.insert(id, held);
        if (!m_states.contains(id))
            insertState(id, 0);
    }
    return held;
}

User *UserManager::setCurrentUserInfo(const QString &id, const QString &name, const QString &type,
                                      const QString &mobile, const QString &avatar, const QString &password,
                                      const QString &token, const QString &extra)
{
    User *user = addOrUpdateUser(id, name, type, mobile, avatar);
    user->setExtra(extra);
    user->setPassword(password);
    user->setToken(token);
    user->setClientType(QStringLiteral("windows"));
    m_current = user;
    noteCurrentAssistant();
    return user;
}

void UserManager::removeUser(const QString &id)
{
    if (m_current && m_current->getId() == id)
        return;
    if (User *user = m_users.take(id)) {
        dropUser(user);
        dropState(id);
        m_assistantIds.removeAll(id);
    }
}

void UserManager::clearExceptCurrentUser()
{
    const QString currentId = m_current ? m_current->getId() : QString();
    for (const QString &id : m_users.keys()) {
        if (!m_current || id != currentId)
            removeUser(id);
    }
    for (const QString &id : m_states.keys()) {
        if (!m_current || id != currentId)
            dropState(id);
    }
    m_assistantIds.clear();
    // The current user stays, and with him the role the business service signed him in with.
    noteCurrentAssistant();
}

void UserManager::clear()
{
    for (User *user : qAsConst(m_users))
        dropUser(user);
    m_users.clear();
    for (const QString &id : m_states.keys())
        dropState(id);
    m_assistantIds.clear();
    m_current = nullptr;
}

UserState *UserManager::getOrCreateUserState(const QString &id)
{
    UserState *state = m_states.value(id);
    return state ? state : insertState(id, 0);
}

UserState *UserManager::getCurrentUserState() const
{
    return m_current ? m_states.value(m_current->getId()) : nullptr;
}

void UserManager::resetUserState(const QString &id)
{
    getOrCreateUserState(id)->reset();
}

bool UserManager::isAnyHandUp() const
{
    for (const UserState *state : m_states) {
        if (state->isHandUp())
            return true;
    }
    return false;
}

QStringList UserManager::getOnlineStudentIds() const
{
    QStringList ids;
    for (const UserState *state : m_states) {
        const User *user = m_users.value(state->getId());
        if (user && user->isStudent() && state->isOnline())
            ids.append(state->getId());
    }
    return ids;
}

QStringList UserManager::getJoinedStudentIds() const
{
    QStringList ids;
    for (const UserState *state : m_states) {
        const User *user = m_users.value(state->getId());
        if (user && user->isStudent() && state->isJoined())
            ids.append(state->getId());
    }
    return ids;
}

int UserManager::countAuthorizedStudents() const
{
    int count = 0;
    for (const UserState *state : m_states) {
        const User *user = m_users.value(state->getId());
        if (user && user->isStudent() && state->isJoined() && state->isAuthorized())
            ++count;
    }
    return count;
}

void UserManager::onUserStatesUpdated(const QString &userId, const QString &states, const QString &senderId)
{
    qDebug().noquote() << "UserManager::onUserStatesUpdated:userId=" + loggedMessage(userId) + ", states=" +
                              loggedMessage(states);
    UserState *state = getOrCreateUserState(userId);
    state->applyStates(states, senderId);
    emit signal_userStateUpdated(state);
}

void UserManager::connectImSession()
{
    if (m_sessionConnected)
        return;
    m_sessionConnected = modelHost().connectUserStates(this);
}

void UserManager::setStudents(const QVariantList &students, int mode)
{
    for (User *student : qAsConst(m_roster))
        dropUser(student);
    m_roster.clear();
    for (const QVariant &item : students) {
        const QVariantMap entry = item.toMap();
        if (!entry.contains(QStringLiteral("id")))
            break;
        const QString id = entry.value(QStringLiteral("id")).toString();
        auto *student = new User(id, entry.value(QStringLiteral("name")).toString(),
                                 entry.value(QStringLiteral("avatar")).toString(),
                                 entry.value(QStringLiteral("mobile")).toString());
        student->setParent(this);
        student->setOrder(entry.value(QStringLiteral("order_id")).toInt());
        int at = m_roster.size();
        if (mode == 1) {
            for (int i = 0; i < m_roster.size(); ++i) {
                if (m_roster.at(i)->getOrder() > student->getOrder()) {
                    at = i;
                    break;
                }
            }
        }
        m_roster.insert(at, student);
        if (entry.contains(QStringLiteral("count"))) {
            const int count = entry.value(QStringLiteral("count")).toInt();
            if (UserState *state = m_states.value(id))
                state->setStarCount(count);
            else
                insertState(id, count);
        }
    }
    addTestCopies();
}

void UserManager::addTestCopies()
{
    const QStringList copied = Profile::getList(QStringLiteral("test.copystream"));
    if (copied.isEmpty())
        return;
    const int copies = Profile::getValue(QStringLiteral("test.copystreamnumber"), QStringLiteral("0")).toInt();
    if (copies <= 0)
        return;
    QList<User *> roster;
    for (User *student : qAsConst(m_roster)) {
        if (copied.contains(student->getId())) {
            for (int i = 1; i <= copies; ++i) {
                const QString prefix = QString::number(i);
                auto *copy = new User(prefix + student->getId(), prefix + student->getName() + QStringLiteral("_test"),
                                      student->getAvatar(), student->getMobile());
                copy->setParent(this);
                roster.append(copy);
            }
        }
        roster.append(student);
    }
    m_roster = roster;
    for (int i = 0; i < m_roster.size(); ++i)
        m_roster.at(i)->setOrder(i + 1);
}

void UserManager::addStudent(const QString &id, const QString &name, const QString &avatar, const QString &mobile)
{
    if (User *held = getStudent(id)) {
        if (name.isEmpty())
            return;
        m_roster.removeOne(held);
        dropUser(held);
    }
    auto *student = new User(id, name, avatar, mobile);
    student->setParent(this);
    m_roster.append(student);
}

User *UserManager::getStudent(const QString &id) const
{
    for (User *student : m_roster) {
        if (student->getId() == id)
            return student;
    }
    return nullptr;
}

QStringList UserManager::getStudentIds() const
{
    QStringList ids;
    for (const User *student : m_roster)
        ids.append(student->getId());
    return ids;
}

#pragma once
// Process-wide owner of the user records: the member table (one of them the current user), the
// state table (one UserState per user id) and the ordered student roster of the class.
//
// Records that leave a table are deleted once control returns to the event loop, never during
// the call that removed them; code that keeps a record longer holds it in a QPointer.
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class User;
class UserState;

class UserManager : public QObject
{
    Q_OBJECT
public:
    // Created before main runs; lives until the process ends. Main thread only.
    static UserManager *instance();

    // Member table.
    User *setCurrentUser(const QString &userJson);
    User *addOrUpdateUser(const QString &id, const QString &name, const QString &type, const QString &mobile,
                          const QString &avatar);
    User *setCurrentUserInfo(const QString &id, const QString &name, const QString &type, const QString &mobile,
                             const QString &avatar, const QString &password, const QString &token,
                             const QString &extra);
    User *getCurrentUser() const { return m_current; }
    User *getUserById(const QString &id) const { return m_users.value(id); }
    QStringList getUserIds() const { return m_users.keys(); }
    // Leaves the current user in place.
    void removeUser(const QString &id);
    // Called when the client leaves the signalling session.
    void clearExceptCurrentUser();
    // Every member and every state; the roster stays.
    void clear();
    // The assistants are the members the signalling server names so (its member pushes and member
    // list) and the current user when the business service signed him in as one; a join message
    // or any other body only describes the member.
    QStringList getAssistantIds() const { return m_assistantIds; }
    // A member the signalling server named with its role ("assistant" or its code "3"); present is
    // false when the server reports it gone.
    void noteServerMember(const QString &userId, const QString &role, bool present);
    // Whether the user may grant rights in the class: its teacher or one of the assistants.
    bool isTeacherOrAssistant(const QString &userId) const;

    // State table.
    UserState *getOrCreateUserState(const QString &id);
    UserState *getCurrentUserState() const;
    // The user's state when it has one; never creates one.
    UserState *findUserState(const QString &id) const { return m_states.value(id); }
    void resetUserState(const QString &id);
    bool isAnyHandUp() const;
    QStringList getOnlineStudentIds() const;
    QStringList getJoinedStudentIds() const;
    int countAuthorizedStudents() const;
    // Once per process: the received state commands of the signalling session reach the states.
    void connectImSession();

    // Student roster: rebuilt from the "students" list of a class, mode 0 in list order, mode 1
    // ordered by "order_id".
    void setStudents(const QVariantList &students, int mode);
    void addStudent(const QString &id, const QString &name, const QString &avatar, const QString &mobile);
    User *getStudent(const QString &id) const;
    QStringList getStudentIds() const;
    QList<User *> getUsers() const { return m_roster; }

    // The last online-member list text handed in by the chat page.
    void setOnlineMemberData(const QString &data) { m_onlineMemberData = data; }
    QString getOnlineMemberData() const { return m_onlineMemberData; }

public slots:
    // Parses the record and merges it into a held one of the same id; returns the held record.
    User *addUser(const QString &userJson);
    // A state command received for userId; senderId is the member who sent it.
    void onUserStatesUpdated(const QString &userId, const QString &states, const QString &senderId = QString());

signals:
    void signal_userStateUpdated(const UserState *state);

private:
    UserManager() = default;
    void noteCurrentAssistant();
    UserState *insertState(const QString &id, int starCount);
    void dropState(const QString &id);
    void dropUser(User *user);
    void addTestCopies();

    QHash<QString, User *> m_users;       // children of this manager
    QHash<QString, UserState *> m_states; // children of this manager
    User *m_current = nullptr;            // an entry of m_users
    QList<User *> m_roster;               // children of this manager
    QStringList m_assistantIds;
    bool m_sessionConnected = false;
    QString m_onlineMemberData;
};

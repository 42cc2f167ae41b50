#pragma once
// One person's record: the signed-in user, a member of the classroom or a planned student.
// UserManager owns every record; code that keeps one beyond the current call holds it in a
// QPointer, since a record that leaves the tables is deleted once control returns to the event loop.
#include <QObject>
#include <QString>

class User : public QObject
{
    Q_OBJECT
public:
    // Parses a user JSON object; unparsable text leaves every field empty.
    explicit User(const QString &json);
    User(const QString &id, const QString &name, const QString &password, const QString &type, const QString &token,
         const QString &extra, const QString &avatar, const QString &mobile);
    // A planned student of the class roster.
    User(const QString &id, const QString &name, const QString &avatar, const QString &mobile);

    QString getId() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    QString getName() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString getPassword() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    QString getType() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    QString getToken() const { return m_token; }
    void setToken(const QString &token) { m_token = token; }
    QString getExtra() const { return m_extra; }
    void setExtra(const QString &extra) { m_extra = extra; }
    QString getAvatar() const { return m_avatar; }
    void setAvatar(const QString &avatar) { m_avatar = avatar; }
    QString getMobile() const { return m_mobile; }
    void setMobile(const QString &mobile) { m_mobile = mobile; }
    QString getClientType() const { return m_clientType; }
    void setClientType(const QString &clientType) { m_clientType = clientType; }
    int getVersion() const { return m_version; }
    void setVersion(int version) { m_version = version; }
    QString getEmail() const { return m_email; }
    void setEmail(const QString &email) { m_email = email; }
    // The small-class group of a roster student, set by the group manager.
    QString getGroupId() const { return m_groupId; }
    void setGroupId(const QString &groupId) { m_groupId = groupId; }
    QString getGroupName() const { return m_groupName; }
    void setGroupName(const QString &groupName) { m_groupName = groupName; }
    int getOrder() const { return m_order; }
    void setOrder(int order) { m_order = order; }

    bool isTeacher() const;
    bool isStudent() const;
    bool isAssistant() const;
    bool isValid() const;

    // Compact JSON of the persisted fields, keys in sorted order.
    QString toJson() const;

private:
    QString m_id;
    QString m_name;
    QString m_password;
    QString m_type;
    QString m_token;
    QString m_extra;
    QString m_avatar;
    QString m_mobile;
    QString m_clientType;
    int m_version = 0;
    QString m_email;
    QString m_groupId;
    QString m_groupName;
    int m_order = 0;
};

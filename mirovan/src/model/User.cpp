#include "model/User.h"

#include "logtext/LoggedMessage.h"
#include "utils/json/Json.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

User::User(const QString &json)
{
    // The text carries the token and the password: a text that does not parse is not logged.
    QJsonParseError error;
    QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError) {
        Json object(json);
        m_type = object.getString(QStringLiteral("type"));
        m_id = object.getString(QStringLiteral("id"));
        m_name = object.getString(QStringLiteral("name"));
        m_password = object.getString(QStringLiteral("password"));
        m_token = object.getString(QStringLiteral("token"));
        m_avatar = object.getString(QStringLiteral("avatar"));
        m_mobile = object.getString(QStringLiteral("mobile"));
        m_clientType = object.getString(QStringLiteral("clientType"));
        m_email = object.getString(QStringLiteral("l_email"));
        m_version = object.getInt(QStringLiteral("version"), 0);
    } else {
        qWarning().noquote() << QStringLiteral("User::User: parse json erro: %1 at offset %2")
                                    .arg(error.errorString())
                                    .arg(error.offset);
    }
    qDebug().noquote() << "id:" + loggedMessage(m_id);
    qDebug().noquote() << "type:" + loggedMessage(m_type);
    qDebug().noquote() << "name:" + loggedMessage(m_name);
    qDebug().noquote() << "avatar:" + loggedMessage(m_avatar);
    // The number is personal data: the log keeps its last four digits only.
    const int hidden = qMax(0, m_mobile.size() - 4);
    qDebug().noquote() << "mobile:" + loggedMessage(QString(hidden, QLatin1Char('*')) + m_mobile.mid(hidden));
    qDebug().noquote() << "clientType:" + loggedMessage(m_clientType);
}

User::User(const QString &id, const QString &name, const QString &password, const QString &type,
           const QString &token, const QString &extra, const QString &avatar, const QString &mobile)
    : m_id(id), m_name(name), m_password(password), m_type(type), m_token(token), m_extra(extra), m_avatar(avatar),
      m_mobile(mobile)
{
}

User::User(const QString &id, const QString &name, const QString &avatar, const QString &mobile)
    : m_id(id), m_name(name), m_type(QStringLiteral("student")), m_avatar(avatar), m_mobile(mobile)
{
}

bool User::isTeacher() const
{
    return m_type == QLatin1String("teacher");
}

bool User::isStudent() const
{
    return m_type == QLatin1String("student");
}

bool User::isAssistant() const
{
    return m_type == QLatin1String("assistant");
}

bool User::isValid() const
{
    static const QStringList roles = {QStringLiteral("parent"), QStringLiteral("student"), QStringLiteral("teacher"),
                                      QStringLiteral("assistant")};
    return !m_type.isEmpty() && roles.contains(m_type) && !m_id.isEmpty();
}

QString User::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("type"), m_type);
    object.insert(QStringLiteral("id"), m_id);
    object.insert(QStringLiteral("name"), m_name);
    object.insert(QStringLiteral("password"), m_password);
    object.insert(QStringLiteral("token"), m_token);
    object.insert(QStringLiteral("avatar"), m_avatar);
    object.insert(QStringLiteral("mobile"), m_mobile);
    object.insert(QStringLiteral("clientType"), m_clientType);
    object.insert(QStringLiteral("version"), m_version);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

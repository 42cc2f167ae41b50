#pragma once
// What the role boards' tests share: member messages as the session delivers them, and handing
// one to a board's member slot.
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QString>

class User;

namespace roleboardtest {

inline QString memberMessage(const char *api, const QString &id, const QString &type, const QJsonObject &extra = {})
{
    QJsonObject message{{"api", api}, {"actorId", id}, {"actorName", id}, {"actorType", type}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        message.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// Calls the board's "userJoined" or "userJoinedAck" slot; false when it could not be called.
inline bool deliverJoin(QObject *board, const char *slot, const QString &message, User **user = nullptr)
{
    User *joined = nullptr;
    const bool called = QMetaObject::invokeMethod(board, slot, Qt::DirectConnection, Q_RETURN_ARG(User *, joined),
                                                  Q_ARG(QString, message));
    if (user)
        *user = joined;
    return called;
}

inline bool deliverLeave(QObject *board, const QString &message, QString *userId = nullptr)
{
    QString id;
    const bool called = QMetaObject::invokeMethod(board, "userLeft", Qt::DirectConnection, Q_RETURN_ARG(QString, id),
                                                  Q_ARG(QString, message));
    if (userId)
        *userId = id;
    return called;
}

} // namespace roleboardtest

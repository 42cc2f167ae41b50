/*
 * Filters each incoming message by sender and shape, then lets its "cmd" value pick at most one
 * signal; nothing is kept between messages.
 */
#include "modules/red_packet/RedPacketImSession.h"

#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "model/UserManager.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

RedPacketImSession::RedPacketImSession() = default;

QString RedPacketImSession::apiName() const
{
    return QStringLiteral("redEnvelope");
}

void RedPacketImSession::dealRecvMessage(const QString &message, const QString &senderId)
{
    // The game's service sends these; a student's message would book awards of its own making.
    if (const User *sender = UserManager::instance()->getUserById(senderId); sender && sender->isStudent()) {
        qWarning().noquote() << "RedPacketImSession::dealRecvMessage:sent by a student, dropped:" << loggedMessage(senderId);
        return;
    }
    // Text that does not parse gives an empty object, so malformed JSON ends in the same check as
    // a message without a command.
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    if (!object.value(QStringLiteral("command")).isObject()) {
        qWarning().noquote() << "RedPacketImSession::dealRecvMessage:no command object, ignored:" << loggedMessage(message);
        return;
    }
    const QJsonObject command = object.value(QStringLiteral("command")).toObject();
    const QString cmd = command.value(QStringLiteral("cmd")).toString();
    // A missing or non-object "args" becomes an empty object, so the receivers get "{}" and not an
    // empty string.
    const QString args = QString::fromUtf8(
        QJsonDocument(command.value(QStringLiteral("args")).toObject()).toJson(QJsonDocument::Compact));
    qDebug().noquote() << "RedPacketImSession::dealRecvMessage " << loggedMessage(cmd) << loggedMessage(args);
    // A command other than these three emits nothing; the debug line above is its only trace.
    if (cmd == QLatin1String("start"))
        emit signal_redPacketStart(args);
    else if (cmd == QLatin1String("award"))
        emit signal_redPacketAward(args);
    else if (cmd == QLatin1String("stop"))
        emit signal_redPacketStop(args);
}

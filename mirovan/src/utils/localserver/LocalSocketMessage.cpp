#include "utils/localserver/LocalSocketMessage.h"

#include "utils/json/Json.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocalSocket>
#include <QVariantMap>

QString LocalSocketMessage::toJson() const
{
    // A variant map keeps its keys sorted, which gives the wire order data, index, needAck.
    QVariantMap map;
    Json::insertString(map, QStringLiteral("data"), data);
    Json::insertInt(map, QStringLiteral("index"), index);
    Json::insertInt(map, QStringLiteral("needAck"), needAck);
    return Json::mapToString(map);
}

LocalSocketMessage LocalSocketMessage::fromJson(const QString &text)
{
    Json json(text);
    LocalSocketMessage message;
    message.index = json.getInt(QStringLiteral("index"));
    message.needAck = json.getInt(QStringLiteral("needAck"));
    message.data = json.getString(QStringLiteral("data"));
    return message;
}

bool LocalSocketMessage::isComplete(const QByteArray &bytes)
{
    // Only a text ending in '}' can be a whole object; this spares parsing every piece.
    const QByteArray trimmed = bytes.trimmed();
    if (!trimmed.endsWith('}'))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed, &error);
    return error.error == QJsonParseError::NoError && document.isObject();
}

qint64 LocalSocketMessage::writeWhole(QLocalSocket &socket, const QByteArray &bytes, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const qint64 written = socket.write(bytes);
    if (written < 0)
        return written;
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return -1;
    }
    return written;
}

/*
 * Waits for a manager's finished signal, turns the reply into a room member count and emits it
 * with the caller's tag. bind() has to run before the reply arrives, since it sets the kind and
 * the tag that the reply handler uses.
 */
#include "adapter/business/AsyncNetworkCallback.h"

#include "utils/json/Json.h"

#include <QDebug>
#include <QMetaEnum>
#include <QNetworkAccessManager>

AsyncNetworkCallback::AsyncNetworkCallback(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
    connect(manager, &QNetworkAccessManager::finished, this, &AsyncNetworkCallback::onNetworkReply);
}

QMetaObject::Connection AsyncNetworkCallback::bind(int kind, const CallbackDescription &callback)
{
    m_kind = kind;
    m_tag = callback.tag;
    // The kind and tag are already stored, so even without a connection the reply is still handled
    // and the objects are released.
    if (kind != RoomMemberCount || !callback.receiver || callback.slot.isEmpty())
        return QMetaObject::Connection();
    return connect(this, SIGNAL(signal_getRoomMembercount(std::shared_ptr<RoomMemberCountResult>, qlonglong)),
                   callback.receiver.data(), callback.slot.constData());
}

bool AsyncNetworkCallback::handleBasicNetworkResponse(QNetworkReply *reply, ResultStatus *record, QString &text)
{
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << "network error, code is: " +
                                  QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(
                                      reply->error()));
        record->code = ResultTransportError;
        return false;
    }
    text = QString::fromUtf8(reply->readAll());
    record->code = ResultAccepted;
    return true;
}

void AsyncNetworkCallback::onNetworkReply(QNetworkReply *reply)
{
    if (m_kind == RoomMemberCount) {
        auto result = std::make_shared<RoomMemberCountResult>();
        QString text;
        // On a transport error the count keeps its initial value and the code tells the receiver;
        // the signal is sent either way.
        if (handleBasicNetworkResponse(reply, result.get(), text))
            result->count = Json(text).getInt(QStringLiteral("data"), 0);
        emit signal_getRoomMembercount(result, m_tag);
    }
    // Deletion is deferred because this slot runs inside the manager's own finished signal.
    deleteLater();
    m_manager->deleteLater();
}

#pragma once
// Turns the first finished reply of a network access manager into a Qt signal for a caller's
// slot, then deletes itself and that manager (and with it the reply).
#include "adapter/business/BusinessService.h"

#include <QObject>
#include <memory>

class QNetworkAccessManager;

class AsyncNetworkCallback : public QObject
{
    Q_OBJECT
public:
    enum Kind {
        None = 0,
        RoomMemberCount = 1,
    };

    // Watches the manager's finished replies; the parent owns the callback until it is done.
    AsyncNetworkCallback(QNetworkAccessManager *manager, QObject *parent);

    // Connects the result signal of the kind to the described slot; no connection for None.
    QMetaObject::Connection bind(int kind, const CallbackDescription &callback);

    // The body as text when the transport succeeded (code 1); code 3 otherwise.
    bool handleBasicNetworkResponse(QNetworkReply *reply, ResultStatus *record, QString &text);

signals:
    void signal_getRoomMembercount(std::shared_ptr<RoomMemberCountResult> result, qlonglong reqid);

private slots:
    void onNetworkReply(QNetworkReply *reply);

private:
    QNetworkAccessManager *m_manager; // deleted with this callback once the reply is in
    int m_kind = None;
    qint64 m_tag = -1;
};

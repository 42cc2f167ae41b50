#pragma once
// Reads and writes one raw per-lesson value on the business server for the current class; the
// answers arrive through the business service's signals. Process-wide, main thread only.
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

class RemoteDataStore : public QObject
{
    Q_OBJECT
public:
    // Created on first call, without parent; lives until the process ends.
    static RemoteDataStore *instance();

    // Both need a context with a current user and a current class; otherwise nothing is sent.
    void getRemoteRawData(int dataType);
    void setRemoteRawData(int dataType, const QString &userId, const QString &value);

    // True while the answers of the current context's business service reach this store.
    bool isConnected() const;

public slots:
    void slot_getRemoteRawDataOK(const QString &reply);
    void slot_getRemoteRawDataFailed(QNetworkReply::NetworkError error);
    void slot_setRemoteRawDataOK(int dataType, const QString &text, const QString &reply);
    void slot_setRemoteRawDataFailed(QNetworkReply::NetworkError error);

private:
    RemoteDataStore();
    // Connects the four answers of the current context's service once. A store created before
    // the context, or a context whose service was replaced, is connected at its next request:
    // left unconnected, it would send requests whose answers it never hears.
    void connectService();

    QPointer<QObject> m_connectedService;
};

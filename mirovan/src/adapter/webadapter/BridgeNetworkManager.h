#pragma once
// The network manager shared by every QtWebKit page bridge: no cache, and each reply's response
// head announced as it arrives, before the web view can report the load as finished.
#include <QNetworkAccessManager>
#include <QNetworkReply>

class BridgeNetworkManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    using QNetworkAccessManager::QNetworkAccessManager;

signals:
    void signal_responseHead(QNetworkReply *reply);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { emit signal_responseHead(reply); });
        return reply;
    }
};

#pragma once
// The sender of the report thread: one HTTP GET per beacon URL, success or failure reported by
// request id; no reply body is read. Its network manager is made on the report thread when
// first needed, so that it and the objects it makes inside belong to the thread that sends,
// and made again when found missing.
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

class ReportExcutor : public QObject
{
    Q_OBJECT
public:
    explicit ReportExcutor(QObject *parent = nullptr);

    void init();
    void uninit();
    // Report thread. False when the URL is refused (not initialised, 2000 characters or more):
    // no result will come for the id.
    bool asyncReportMsg(int id, const QString &url);

signals:
    void signal_reportResult(int id, bool ok);
    void signal_asyncSend(int id, QString url);

private slots:
    void onReportFinished();
    void onReportError(QNetworkReply::NetworkError code);
    void slot_onAsyncSend(int id, QString url);
    void slot_OnnetworkAccessibleChanged(QNetworkAccessManager::NetworkAccessibility accessible);

private:
    void repairNetworkManager();

    QPointer<QNetworkAccessManager> m_network;
    QMap<QNetworkReply *, int> m_replies;
    bool m_initialised = false;
};

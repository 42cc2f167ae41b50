#pragma once
// Asks the same-city live-stream service for the teacher's live-stream address: a form POST to
// "samecitystreamServerApiUrl" + "/phoenix/live_stream", answered within 4000 ms. One request at a
// time; the board owns the fetcher, so a request still out when the board goes is dropped with it.
// Asynchronous rather than a blocking wait that pumps the event loop: the board could be deleted
// by an event run inside such a wait and the wait would return into it.
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
#include <QNetworkReply>
class QTimer;

class LiveStreamUrlFetcher : public QObject
{
    Q_OBJECT
public:
    explicit LiveStreamUrlFetcher(QObject *parent);

    // Starts a request for the class; false while one is out or without a service address.
    bool fetch(const QString &lessonId);
    bool isFetching() const { return reply_ != nullptr; }

    // The address in a service reply; empty for a reply without a live record or not JSON.
    static QString addressOf(const QByteArray &reply);

    static constexpr int kTimeoutMs = 4000;

signals:
    // The address found, empty when the service gave none.
    void signal_fetched(QString address);

private slots:
    void onFinished();
    void onTimeout();

private:
    void finish(const QString &address);

    QNetworkAccessManager *network_;
    QPointer<QNetworkReply> reply_;
    QTimer *timeout_;
    qint64 startMs_ = 0; // milliseconds since the epoch when the request went out
};

#pragma once
// The teacher's side of an AI teaching video: the read-along moments of the video, followed by
// the playback position. A moment opens an interaction on the interaction service and is
// announced as it starts and ends; three seconds after it ends the scores are fetched and the
// students rewarded. Main thread; the service requests wait in a local event loop, each under
// a time limit.
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

class QMediaPlayer;

struct _AIRecord
{
    int begin = 0; // milliseconds from the start of the video
    int end = 0;
    int time = 0; // end - begin
    QString word;
    QString cid;
};

class aiManager : public QObject
{
    Q_OBJECT
public:
    aiManager();

    // Fetches and reads the moments: their description (by component id) and their list.
    void init(const QString &addinsUrl, const QString &componentsUrl);
    void start();
    void stop();

    QVector<_AIRecord> records() const { return records_; }
    bool isRunning() const { return running_; }
    int interactionId() const { return interactionId_; }
    // "hh:mm:ss:zzz" in milliseconds; -1 when the text is not of that form.
    static int toMilliseconds(const QString &text);
    // The moments of a description and a list, in the list's order.
    static QVector<_AIRecord> parse(const QByteArray &addins, const QByteArray &components);
    // Requests to the service and fetches give up after this long (tests shorten it).
    static void setRequestTimeout(int ms);

signals:
    void signal_aiStart(QString id, QString content, int time, int begin);
    void signal_aiStop(QString id, QString content, int time);
    void signal_aiGetReslut(QString json);

public slots:
    void slot_timechange(qint64 position);
    void slot_playStateChanged(int newState, int oldState);
    void slot_aiGetResult();

private:
    void aiStart(const _AIRecord &record);
    void aiStop(const _AIRecord &record);
    // A POST of a compact JSON body to the interaction service; the reply body, empty on failure.
    QByteArray post(const QString &path, const QJsonObject &body);

    QVector<_AIRecord> records_;
    int type_ = 1;
    int interactionId_ = 0;
    QTimer resultTimer_;
    bool running_ = false;
    _AIRecord current_;
    bool started_ = false;
};

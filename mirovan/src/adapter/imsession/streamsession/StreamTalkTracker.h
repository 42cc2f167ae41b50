#pragma once
// A one-shot reminder of a stream-talk invitation or connection that has not completed in time.
#include <QObject>
#include <QString>

class StreamTalkTracker : public QObject
{
    Q_OBJECT
public:
    StreamTalkTracker(const QString &userId, int timeoutMs);

signals:
    void signal_timeout(QString userId);

public slots:
    void track();

private:
    const QString m_userId;
};

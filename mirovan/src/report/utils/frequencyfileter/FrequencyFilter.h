#pragma once
// The one gate every key-tip and event report function asks first: a report key that repeats
// within a second, or passes more than ten times in a minute, is refused, and a key that keeps
// misbehaving is blocked for the rest of the process. Called from any thread.
#include <QList>
#include <QMap>
#include <QRecursiveMutex>
#include <QString>

class FrequencyFilter
{
public:
    static FrequencyFilter *instance();

    // True when a report with this key may go now; it is then recorded as a pass.
    bool isPassCheck(const QString &key);
    // Forgets every pass and every watched key (the user left the class room).
    void clear();

private:
    FrequencyFilter() = default;

    bool checkIsToMaxCount(const QString &key);
    void shrinkQueneByTime(qint64 now);

    struct Pass
    {
        QString key;
        qint64 time = 0;
    };

    QRecursiveMutex m_mutex;
    QList<Pass> m_passes; // oldest first
    QMap<QString, int> m_watched;
    const qint64 m_window = 60000;
    const qint64 m_repeatInterval = 1000;
    const int m_limitInWindow = 10;
    const int m_blockCount = 100;
};

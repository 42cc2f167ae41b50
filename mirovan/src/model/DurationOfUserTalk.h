#pragma once
// Process-wide store of the talk seconds per class and user, kept in the file "raw.data".
#include <QMap>
#include <QObject>
#include <QString>

class DurationOfUserTalk : public QObject
{
    Q_OBJECT
public:
    using Durations = QMap<QString, QMap<QString, qint32>>; // class id -> user id -> seconds

    // Created on first use, never deleted. Main thread only.
    static DurationOfUserTalk *instance();

    // Reads "raw.data" once per process; a missing or unreadable file leaves the store empty.
    void load();
    // Writes the store, or removes the file when the store is empty.
    void saveRawData();

    // An empty class id means the current class in the three operations below.
    void addDuration(const QString &userId, int secs, const QString &classId = QString());
    void removeClass(const QString &classId = QString());
    void removeUser(const QString &userId, const QString &classId = QString());

    void setCurrentClassId(const QString &classId) { m_currentClassId = classId; }
    QString getCurrentClassId() const { return m_currentClassId; }
    Durations durations() const { return m_durations; }

    // "raw.data" in the writable data location.
    static QString rawDataPath();
    // The file's encoding: the map in QDataStream version 16. False, with nothing taken, for bytes
    // that are not exactly one such map.
    static QByteArray encode(const Durations &durations);
    static bool decode(const QByteArray &bytes, Durations &durations);

signals:
    void sigDurationOfSpeekingTimeChanged(QString uid, int secs);

private:
    DurationOfUserTalk() = default;

    bool m_loaded = false;
    Durations m_durations;
    QString m_currentClassId;
};

#pragma once
// The process-wide memory of replay positions: one record per class id, written when the
// replayer changes its engine, is hidden or the class room is left, read when a replay starts
// and when it has loaded. Memory only; main thread only.
#include <QMap>
#include <QObject>
#include <QStringList>

struct PlayPosRecord
{
    QString key; // the class id
    QStringList urls;
    int playlistIndex = 0;
    qint64 position = 0; // ms; 0 after the end of play

    bool isValid() const { return !key.isEmpty(); }
    void clear() { *this = PlayPosRecord(); }
};

class CPlayPosRecorder : public QObject
{
    Q_OBJECT
public:
    static CPlayPosRecorder *instance();

    void setRecord(const QString &key, const PlayPosRecord &record);
    // An empty, invalid record when the key is not stored.
    PlayPosRecord getRecord(const QString &key) const;

private:
    CPlayPosRecorder() = default;
    QMap<QString, PlayPosRecord> records_;
};

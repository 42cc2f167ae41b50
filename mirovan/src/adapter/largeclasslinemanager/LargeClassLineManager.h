#pragma once
// Chooses the CDN pull line on which a large class's stream plays: reads the lines of the class
// configuration, resolves them through the suppliers' HTTP-DNS services, starts on the line used
// last time, watches the player and moves to the next line when the stream does not come.
#include "adapter/largeclasslinemanager/BackupLines.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class PlayerAdapter;
class QTimer;

// Why the line was changed.
enum euChangeUrlReason {
    ChangeUrlConnectTimeout = 9,
    ChangeUrlNoFirstFrame = 10,
    ChangeUrlNoData = 11,
    ChangeUrlBufferTooLong = 12,
    ChangeUrlReserved13 = 13,
    ChangeUrlPlayerError = 14, // errors 1001 and 1007
    ChangeUrlPlayerError1006 = 15,
    ChangeUrlReserved16 = 16,
};

class LargeClassLineManager : public QObject
{
    Q_OBJECT
public:
    // Creates the manager once; it lives until the process ends.
    static void createInstance();
    static LargeClassLineManager *instance();
    ~LargeClassLineManager() override;

    // The watched player; not owned. Another player makes the next playStream run again.
    void connectPlayer(PlayerAdapter *player);
    // Resolves the lines for the stream and plays it on the first line. Blocks for the HTTP-DNS
    // requests while processing events: other slots may run meanwhile.
    void playStream(const QString &streamName);
    void parseBackupLines(const QString &configJson);
    // The line chosen by hand.
    void changeToLine(const QString &url);
    int supplierOfLine(const QString &url) const;
    void reset();
    BackupLines &lines() { return m_lines; }

    // The wall clock of the buffering records and ticks; tests put their own in place.
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock);

signals:
    // 1 line changed, 2 serious buffering, 3 change limit reached, 4 line chosen by hand,
    // 5 still buffering, 6 buffering ended, 8 then 7 the stream shows.
    void signal_playStatus(int statusCode, int currentLineIndex);

private slots:
    void onPlayStart();
    void onPlayStop();
    void onPlayStatus(const PlayerAdapter *player, int status_code);
    void onPlayError(const PlayerAdapter *player, int error_code);
    void onHeartbeat();
    void reconnectForReason(euChangeUrlReason code);
    void initState();
    void destroyTime();
    void requestServerTimeOut();
    void firstFrameTimeOut();
    void dataUpdateTimeout();
    void bufferNullTimeOut();
    void changeLineTimeOut();
    void seriousBufferStatistics();
    void tipsChange();

private:
    LargeClassLineManager();

    void resolveLines(const QString &streamName);
    QString getFirstLine(const QString &streamName);
    QString getWsRtmpPath(const QString &url);
    QString getAliRtmpPath(const QString &url);
    bool changeToNextLine(euChangeUrlReason code);
    // A watchdog ran out: its timer stops and, while its wait is armed, the line changes.
    void watchdogTimeOut(const char *name, QTimer *timer, bool waiting, euChangeUrlReason reason);
    void recordBuffering();
    void emitStatus(int statusCode);
    void setPlayerStream(const QString &address);
    qint64 nowTick() const;
    bool playerPlaying() const;

    QPointer<PlayerAdapter> m_player;
    // The player a reset let go: still connected until another player comes.
    QPointer<PlayerAdapter> m_releasedPlayer;
    BackupLines m_lines;
    int m_dataMisses = 0;
    qint64 m_bufferStartTick = 0;
    bool m_waitingConnect = false;
    bool m_waitingFirstFrame = false;
    bool m_waitingBufferEnd = false;
    QTimer *m_connectTimer = nullptr;
    QTimer *m_firstFrameTimer = nullptr;
    QTimer *m_dataUpdateTimer = nullptr;
    QTimer *m_bufferNullTimer = nullptr;
    QTimer *m_changeLineTimer = nullptr;
    bool m_skipFirstBufferRecord = true;
    qint64 m_lastSeriousTick = 0;
    bool m_firstSerious = true;
    bool m_buffering = false;
    int m_changeCount = 0;
    QMap<QString, double> m_bufferRecords;
    QString m_currentStream;
    euChangeUrlReason m_changeReason = ChangeUrlPlayerError;
    // The context of the pending buffering tips; replaced to drop them.
    std::unique_ptr<QObject> m_tipsContext;
    Clock m_clock;
};

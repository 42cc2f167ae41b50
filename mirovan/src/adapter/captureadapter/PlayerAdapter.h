#pragma once
// Playback of one remote stream behind the vendor-neutral interface. A player belongs to the code
// that asked the engine context for it, which stops and deletes it.
#include <QObject>
#include <QPointer>
#include <QString>

class QFrame;

class PlayerAdapter : public QObject
{
    Q_OBJECT
public:
    PlayerAdapter() = default;
    ~PlayerAdapter() override;

    // Named and typed as the media layer's capture and player interfaces give them, which every
    // engine's player and every caller use.
    virtual void setStream(const QString &stream, int streamMedia) = 0;
    virtual void setVideoFrame(QFrame *frame) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void pause(bool pause) = 0;
    virtual bool isPlaying() = 0;
    virtual bool isPaused() = 0;
    virtual int getExtraStatus() = 0;
    virtual void updateRenderWindow() = 0;
    // Stores the wanted media; the engines then switch audio and video (see playsAudio/playsVideo).
    virtual void controlPlay(int requestedMedia);
    virtual void setFillMode(int mode);
    virtual int getPlaybackStatistic();
    virtual void setPaintOnScreen(bool on);

    QString stream() const { return m_stream; }
    int streamMedia() const { return m_streamMedia; }
    QFrame *videoFrame() const;

    // The media selection of a request R against a stream S.
    static bool playsAudio(int requestedMedia, int streamMedia);
    static bool playsVideo(int requestedMedia, int streamMedia);

signals:
    void signal_playerStart(const PlayerAdapter *player);
    void signal_playerStop(const PlayerAdapter *player);
    void signal_playerPaused(const PlayerAdapter *player, bool p);
    void signal_playerError(const PlayerAdapter *player, int errorCode, QString message);
    void signal_playerStatusChanged(const PlayerAdapter *player, int status);
    void signal_volumeIndicationChanged(int volumeIndication);

protected:
    QPointer<QFrame> m_videoFrame;
    QString m_stream;
    int m_streamMedia = 0;
    int m_requestedMedia = 0;
};

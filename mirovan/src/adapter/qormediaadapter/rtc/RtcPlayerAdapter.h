#pragma once
// Plays one remote stream of the RTC mode; the SDK draws its video straight into the native
// window of the seat's frame. Belongs to the code that asked for it.
#include "adapter/captureadapter/PlayerAdapter.h"

#include <media/qormedia/QorMediaSdk.h>

#include <QPointer>

#include <memory>

class RtcPlayerAdapter;
class RtcStreamContext;

// Receives the SDK player's notices on the SDK's thread and only emits the adapter's signals.
class RtcPlayerCallback : public QorMediaSdk::IPlayerCallback
{
public:
    RtcPlayerCallback(RtcStreamContext *owner, RtcPlayerAdapter *adapter) : m_owner(owner), m_adapter(adapter) {}

    void OnPlayError(int code) override;
    void OnPlayStatus(int status, void *data) override;
    void OnPlayerStaticInfo(QorMediaSdk::PlayMediaStatistics *stats) override;

private:
    RtcStreamContext *m_owner;
    RtcPlayerAdapter *m_adapter;
    bool m_videoAvailable = false;
};

class RtcPlayerAdapter : public PlayerAdapter
{
    Q_OBJECT
public:
    RtcPlayerAdapter(RtcStreamContext *owner, int index);
    ~RtcPlayerAdapter() override;

    void setStream(const QString &stream, int streamMedia) override;
    void setVideoFrame(QFrame *frame) override;
    void play() override;
    void stop() override;
    void pause(bool pause) override;
    bool isPlaying() override;
    bool isPaused() override;
    int getExtraStatus() override;
    void updateRenderWindow() override;
    void controlPlay(int requestedMedia) override;
    void setFillMode(int mode) override;

    int index() const { return m_index; }
    // The played stream's level 0..100 for the volume tick; 0 while not playing.
    int playbackLevel();
    // The context is going away: the SDK player is released now and the slot is forgotten; the
    // owner of this adapter still deletes it.
    void detachFromContext();

signals:
    void signal_error(int errorCode);
    void signal_statuschanged(int statuscode);
    void signal_videoAvailable(bool isAvail);

public slots:
    void setVolume(int val);
    void onError(int code);
    void onStatusChanged(int status);
    void onVideoAvailable(bool isAvail);
    void doPlay();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void releasePlayer();

    QorMediaSdk::IRtcPlayer *m_player = nullptr;
    QPointer<RtcStreamContext> m_owner;
    int m_index;
    bool m_playing = false;
    std::unique_ptr<RtcPlayerCallback> m_callback;
};

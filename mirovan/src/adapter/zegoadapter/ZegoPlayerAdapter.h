#pragma once
// Plays one remote stream on one ZEGO SDK player index, taken from the context's pool for the
// adapter's life. The SDK draws into the native window of the video frame once that frame has
// painted; retryable play errors are replayed five times, a second apart. Belongs to the code
// that asked for it (or to the ZegoPlayerAdapterEx that borrowed it); the context only keeps
// its index and lets go of it when the context ends.
#include "adapter/captureadapter/PlayerAdapter.h"

#include <QPointer>
#include <QTimer>
#include <qwindowdefs.h>

class ZegoStreamContext;

class ZegoPlayerAdapter : public PlayerAdapter
{
    Q_OBJECT
public:
    static constexpr int kMaxPlayRetries = 5;
    static constexpr int kRetryDelayMs = 1000;

    ZegoPlayerAdapter(ZegoStreamContext *context, int playerIndex);
    ~ZegoPlayerAdapter() override;

    void setStream(const QString &streamId, int streamType) override;
    void setVideoFrame(QFrame *frame) override;
    void play() override;
    void stop() override;
    void pause(bool pause) override;
    bool isPlaying() override;
    bool isPaused() override;
    int getExtraStatus() override { return 0; }
    void updateRenderWindow() override {}
    void controlPlay(int streamType) override;
    void setFillMode(int mode) override;

    int playerIndex() const { return m_playerIndex; }
    PlayerAdapter *outerPlayer() const { return m_outerPlayer; }
    void setOuterPlayer(PlayerAdapter *outer) { m_outerPlayer = outer; }
    // The context ends: stops playing and forgets it; the owner still deletes the adapter.
    void detachFromContext();

public slots:
    // (Re)starts playing the stream at once; public, as the context replays a held stream that
    // is announced again.
    void doPlay();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onPlayStateUpdated(const QString &channelId, const QString &streamId, int state);
    void stopPlayStream(const QString &streamId);

private:
    void applyViewMode();
    void bindView(QFrame *frame);
    void showIn(WId window);

    QPointer<ZegoStreamContext> m_context;
    int m_playerIndex;
    bool m_stopped = true;
    bool m_sdkPlaying = false;
    int m_fillMode = 0;
    int m_retryCount = 0;
    // The pending replay after an error; a stop or a new start cancels it.
    QTimer m_replayTimer;
    PlayerAdapter *m_outerPlayer = nullptr;
};

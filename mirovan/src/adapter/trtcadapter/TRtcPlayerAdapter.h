#pragma once
// A remote user's main video or sub stream (screen sharing) in a widget on the TRTC engine. The
// context tells the player when its user's stream becomes available (render); the player starts
// and stops the SDK's remote view itself and mutes the user's audio and video as asked.
#include "adapter/captureadapter/PlayerAdapter.h"

#include <QPointer>

class TRtcStreamContext;

class TRtcPlayerAdapter : public PlayerAdapter
{
    Q_OBJECT
public:
    explicit TRtcPlayerAdapter(TRtcStreamContext *context);
    ~TRtcPlayerAdapter() override;

    void setStream(const QString &stream, int streamMedia) override;
    void setVideoFrame(QFrame *frame) override;
    void play() override;
    void stop() override;
    void pause(bool pause) override;
    bool isPlaying() override { return !m_stopped; }
    bool isPaused() override { return m_paused; }
    int getExtraStatus() override { return 0; }
    void updateRenderWindow() override {}
    void controlPlay(int requestedMedia) override;
    void setFillMode(int) override {}

    void render(const QString &userId, bool available);
    QString boundUserId() const { return m_streamId; }
    int availability() const { return m_available; }
    // The context is going away: nothing more is asked of it.
    void detachFromContext() { m_context = nullptr; }

private:
    bool isSubStream() const;
    void *renderWindow() const;

    QPointer<TRtcStreamContext> m_context;
    bool m_stopped = true;
    bool m_paused = false;
    QString m_streamId;
    int m_available = -1;
};

#pragma once
// A remote user's video in a widget on the Agora engine. The context binds the player to the
// remote uid once that user's first frame is decoded and sending is allowed; the player then
// sets up the uid's remote video in its widget and mutes the user's audio and video as asked,
// through engine parameters. It writes no log lines.
#include "adapter/captureadapter/PlayerAdapter.h"

#include <media/agora/AgoraRtcEngine.h>

#include <QPointer>

class AgoraStreamContext;

class AgoraPlayerAdapter : public PlayerAdapter
{
    Q_OBJECT
public:
    explicit AgoraPlayerAdapter(AgoraStreamContext *context);
    ~AgoraPlayerAdapter() override;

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

    // Called by the context when the uid's first frame was decoded and sending is allowed.
    void setRemoteUid(agora::rtc::uid_t uid);
    agora::rtc::uid_t remoteUid() const { return m_remoteUid; }
    // The context is going away: nothing more is asked of it.
    void detachFromContext() { m_context = nullptr; }

private:
    void setupRemoteVideo(bool withWindow);

    QPointer<AgoraStreamContext> m_context;
    agora::rtc::uid_t m_remoteUid = 0;
    bool m_stopped = true;
    bool m_paused = false;
};

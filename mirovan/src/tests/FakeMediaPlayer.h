#pragma once
// A scripted media engine for the tests of the player views and the replayer: it answers to the
// kind it was made for, records what it was asked, and the test raises its signals itself.
// ScopedEngines puts such engines behind MediaPlayer::createPlayer for one test.
#include "adapter/mediaplayer/MediaPlayer.h"

#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <algorithm>

namespace playertest {

class FakeMediaPlayer : public MediaPlayer
{
public:
    explicit FakeMediaPlayer(const QString &kind) : kind_(kind) {}

    void setCanvas(QWidget *canvas) override { canvas_ = canvas; }
    void setCanvasVisible(bool visible) override
    {
        if (canvas_)
            canvas_->setVisible(visible);
    }
    QWidget *canvas() override { return canvas_; }
    void setMute(bool mute) override { muted = mute; calls << (mute ? "mute" : "unmute"); }
    QString playerType() override { return kind_; }
    void setPlaylistIndex(int index) override { playlistIndex = index; calls << QStringLiteral("index %1").arg(index); }
    void clearPlaylist() override { playlist.clear(); }
    void addToPlaylist(const QStringList &fileNames) override { playlist = fileNames; calls << "add " + fileNames.join(';'); }
    void play() override { calls << "play"; setState(QMediaPlayer::PlayingState); }
    void pause() override
    {
        calls << "pause";
        if (state_ == QMediaPlayer::PlayingState)
            setState(QMediaPlayer::PausedState);
    }
    void stop() override
    {
        calls << "stop";
        setState(QMediaPlayer::StoppedState);
    }
    void seek(qint64 position) override { seeks << position; position_ = position; calls << QStringLiteral("seek %1").arg(position); }
    void setStartPosition(qint64 position) override { startPosition = position; }
    qint64 position() override { return position_; }
    qint64 duration() override { return duration_; }
    void setNotifyInterval(int) override {}
    QString currentMedia() override { return playlist.value(playlistIndex < 0 ? 0 : playlistIndex); }
    QMediaPlayer::State state() override { return state_; }
    bool isPlayerType(const QString &kind) override { return kind == kind_; }
    bool isMediaLoaded() override { return mediaLoaded; }
    bool needsPreload() override { return preload; }
    bool isPreloaded() override { return preloaded; }
    void enableOutputVideoData(bool enable, MediaPlayer::PixelFormat format) override
    {
        calls << QStringLiteral("frames %1 %2").arg(enable).arg(int(format));
    }
    void setPlaybackRate(double rate) override { rates << rate; }
    void setVolume(int v) override { volume_ = v; }
    int volume() override { return volume_; }

    // Test side: what the core would report.
    void setState(QMediaPlayer::State s)
    {
        if (s == state_)
            return;
        const QMediaPlayer::State old = state_;
        state_ = s;
        emit signal_playStateChanged(s, old);
    }
    void reportPosition(qint64 ms)
    {
        position_ = ms;
        emit signal_positionChanged(ms);
    }
    void reportDuration(qint64 ms)
    {
        duration_ = ms;
        emit signal_durationChanged(ms);
    }

    QStringList calls;
    QStringList playlist;
    int playlistIndex = -1;
    QVector<qint64> seeks;
    QVector<double> rates;
    qint64 startPosition = 0;
    bool muted = false;
    bool mediaLoaded = true;
    bool preload = false;
    bool preloaded = false;

private:
    QString kind_;
    QPointer<QWidget> canvas_;
    QMediaPlayer::State state_ = QMediaPlayer::StoppedState;
    qint64 position_ = 0;
    qint64 duration_ = 0;
    int volume_ = 100;
};

// Engines of the kinds given are fakes while it lives; the newest of them is current().
class ScopedEngines
{
public:
    explicit ScopedEngines(const QStringList &kinds)
    {
        MediaPlayer::setEngineMakerForTests([this, kinds](const QString &kind) -> MediaPlayer * {
            if (!kinds.contains(kind))
                return nullptr;
            auto *engine = new FakeMediaPlayer(kind);
            made << engine;
            return engine;
        });
    }
    ~ScopedEngines() { MediaPlayer::setEngineMakerForTests(nullptr); }
    FakeMediaPlayer *current() const
    {
        for (int i = made.size() - 1; i >= 0; --i)
            if (made.at(i))
                return made.at(i);
        return nullptr;
    }
    // Engines alive now, and the kinds of all that were made for a view (probes included).
    int alive() const { return int(std::count_if(made.begin(), made.end(), [](const auto &p) { return !p.isNull(); })); }

    QVector<QPointer<FakeMediaPlayer>> made;
};

} // namespace playertest

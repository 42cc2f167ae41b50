/*
 * Builds the player view for a document type and hands it to the document manager behind a relay.
 * Calls go straight down from the relay to the view, and the view's signals are re-emitted upwards
 * under the same names, so the manager's side needs only DocPlayerView. The exception is Alt+F4,
 * which the factory wires directly to the main window. Playback state stays in the view; the relay
 * holds nothing but a pointer to it.
 */
#include "view/avplayer/AVPlayerFactory.h"

#include "docmanager/media/DocPlayerView.h"
#include "utils/utility/Utility.h"
#include "view/MainWindow.h"
#include "view/avplayer/AiVideoPlayerView.h"
#include "view/avplayer/AudioPlayerView.h"
#include "view/avplayer/VideoPlayerView.h"

namespace {

// A player view as the document manager sees it. A child of the view: it goes with it.
class PlayerRelay : public DocPlayerView
{
public:
    explicit PlayerRelay(AVPlayerBaseView *view) : DocPlayerView(view), view_(view)
    {
        connect(view, &AVPlayerBaseView::signal_controlUpdated, this, &DocPlayerView::signal_controlUpdated);
        connect(view, &AVPlayerBaseView::signal_geometryUpdated, this, &DocPlayerView::signal_geometryUpdated);
        connect(view, &AVPlayerBaseView::signal_hidden, this, &DocPlayerView::signal_hidden);
        connect(view, &AVPlayerBaseView::signal_activated, this, &DocPlayerView::signal_activated);
        connect(view, &AVPlayerBaseView::signal_requestSynch, this, &DocPlayerView::signal_requestSynch);
        connect(view, &AVPlayerBaseView::signal_requestProgress, this, &DocPlayerView::signal_requestProgress);
        connect(view, &AVPlayerBaseView::signal_loaded, this, &DocPlayerView::signal_loaded);
        connect(view, &AVPlayerBaseView::signal_status_error, this, &DocPlayerView::signal_status_error);
        connect(view, &AVPlayerBaseView::signal_player_times, this, &DocPlayerView::signal_player_times);
        // The states cross as plain ints, new one first: with QMediaPlayer's values, a start from
        // stopped arrives as (1, 0).
        connect(view, &AVPlayerBaseView::signal_playStateChanged, this,
                [this](QMediaPlayer::State now, QMediaPlayer::State before) {
                    emit signal_playStateChanged(int(now), int(before));
                });
    }

    QWidget *widget() const override { return view_; }
    void setupUi() override { view_->setupUi(); }
    bool open(const QString &urls) override { return view_->open(urls); }
    void closePlayer() override { view_->closePlayer(); }
    void show() override { view_->show(); }
    void hide() override { view_->hide(); }
    void setFullScreen(bool fullScreen) override { view_->setFullScreen(fullScreen); }
    void setTitle(const QString &title) override { view_->setTitle(title); }
    void play(bool playing, int position) override { view_->play(playing, position); }
    void setStartPosition(int seconds) override { view_->setStartPosition(seconds); }
    bool isFullScreen() const override { return view_->isFullScreen(); }
    // The pointer is const but the view is not, so a const method here can call the view's
    // non-const getters.
    int positionSeconds() const override { return view_->positionSeconds(); }
    bool isPlaying() const override { return view_->isPlaying(); }
    int playerState() const override { return view_->playerState(); }
    bool isPreloading() const override { return view_->isPreloading(); }
    bool isLoaded() const override { return view_->isLoaded(); }
    bool isControllable() const override { return view_->isControllable(); }
    void setVolume(int volume) override { view_->setVolume(volume); }
    void setPlaybackRate(float rate) override { view_->setPlaybackRate(rate); }
    float playbackRate() const override { return view_->playbackRate(); }
    void setEventFilterTarget(QWidget *host) override { view_->setEventFilterTarget(host); }

private:
    // Not null, because createPlayer returns before building a relay when it has no view. As a
    // child, the relay is deleted from the view's base class destructor, when the subclass part is
    // already gone, so cleanup code here must not call the view.
    AVPlayerBaseView *const view_;
};

} // namespace

AVPlayerFactory *AVPlayerFactory::shared()
{
    // Built on the first call and kept until the program exits; callers must not delete it.
    static AVPlayerFactory factory;
    return &factory;
}

DocPlayerView *AVPlayerFactory::createPlayer(int docType, bool controllable, Place place)
{
    MainWindow *window = MainWindow::instance();
    // Any place other than HostArea uses the window itself. Without a main window the parent is
    // null, and the view becomes a top-level widget that no parent deletes.
    QWidget *parent = window;
    if (place == Place::HostArea)
        parent = window ? window->hostWidget() : nullptr;
    AVPlayerBaseView *view = nullptr;
    if (docType == DocType::Audio)
        view = new AudioPlayerView(parent, controllable);
    else if (docType == DocType::Video)
        view = new VideoPlayerView(parent, controllable);
    else if (docType == DocType::AiVideo)
        view = new AiVideoPlayerView(parent, controllable);
    // A type outside the three above gives null, which callers must check for.
    if (!view)
        return nullptr;
    if (window)
        QObject::connect(view, &AVPlayerBaseView::signal_altF4, window, &MainWindow::exitApp);
    // The caller gets the relay, but the view owns it: deleting the view removes both, while
    // deleting the relay alone leaves the view alive.
    return new PlayerRelay(view);
}

QWidget *AVPlayerFactory::window() const
{
    return MainWindow::instance();
}

#include "docmanager/media/AVDocAdapter.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "model/User.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/avplayer/AiVideoPlayerView.h"
#include "view/avplayer/AudioPlayerView.h"
#include "view/avplayer/VideoPlayerView.h"

#include <QDebug>

namespace {

QWidget *mainWindow()
{
    return MainWindow::instance();
}

} // namespace

AVDocAdapter::AVDocAdapter(const QString &docId, QWidget *container, AVPlayerBaseView *view)
    : SlideAdapter(docId, container), view_(view)
{
    view_->setupUi();
    view_->setEventFilterTarget(container);
    connect(view_, &AVPlayerBaseView::signal_requestSynch, this, &AVDocAdapter::onRequestSyncControl);
    if (MainWindow *window = MainWindow::instance())
        connect(view_, &AVPlayerBaseView::signal_altF4, window, &MainWindow::exitApp);
}

AVDocAdapter::~AVDocAdapter()
{
    delete view_.data();
}

AVPlayerBaseView *AVDocAdapter::view() const
{
    return view_;
}

bool AVDocAdapter::openPresentation(const QString &path)
{
    if (path.isEmpty() || !view_)
        return false;
    qDebug().noquote() << "AVDocAdapter::openPresentation:" + path;
    if (path == url_) {
        view_->show();
        return true;
    }
    view_->open(path);
    view_->show();
    if (QWidget *window = mainWindow())
        centerWidgetOnParent(view_, window);
    url_ = path;
    return true;
}

bool AVDocAdapter::openPresentationWithBackups(const QString &path, const QStringList &backupUrls)
{
    QString text = path;
    for (const QString &backup : backupUrls)
        text += QLatin1Char(';') + backup;
    return openPresentation(text);
}

QWidget *AVDocAdapter::widget()
{
    return view_;
}

void AVDocAdapter::show()
{
    if (view_)
        view_->show();
}

void AVDocAdapter::hide()
{
    if (view_)
        view_->hide();
}

void AVDocAdapter::close()
{
    if (view_)
        view_->closePlayer();
}

void AVDocAdapter::setDocName(const QString &name)
{
    if (view_)
        view_->setTitle(name);
}

void AVDocAdapter::onRequestSyncControl()
{
    qDebug().noquote() << "AVDocAdapter::onRequestSyncControl:" + docId();
    requestSync(QStringLiteral("control"));
}

void AVDocAdapter::feedbackPlayProgress(const QString &requesterId)
{
    qDebug().noquote() << "AVDocAdapter::feedbackPlayProgress: " + requesterId;
    DefaultOnlineDocSession *session = DefaultOnlineDocSession::instance();
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    if (!session || requesterId.isEmpty() || !view_)
        return;
    session->feedbackAVDocProgress(docId(), view_->positionSeconds(), user ? user->getId() : QString(), requesterId);
}

void AVDocAdapter::applyControl(int playState, int position, float playbackRate)
{
    if (!view_)
        return;
    if (playState != 0)
        view_->play(playState == 1, position);
    if (playbackRate != 0.0f)
        view_->setPlaybackRate(playbackRate);
}

void AVDocAdapter::applyCommand(const QString &cmd, const QJsonObject &command)
{
    if (cmd == QLatin1String("updateAVDocControl")) {
        applyControl(command.value(QStringLiteral("playState")).toVariant().toInt(),
                     command.value(QStringLiteral("position")).toVariant().toInt(),
                     command.value(QStringLiteral("playbackRate")).toVariant().toFloat());
    } else if (cmd == QLatin1String("requestAVDocProgress")) {
        feedbackPlayProgress(command.value(QStringLiteral("from")).toString());
    } else if (cmd == QLatin1String("activateDoc") && view_) {
        QWidget *window = mainWindow();
        if (!window || !window->isMinimized()) {
            view_->raise();
            view_->activateWindow();
        }
    }
}

AudioDocAdapter::AudioDocAdapter(const QString &docId, QWidget *container)
    : AVDocAdapter(docId, container, new AudioPlayerView(mainWindow(), false))
{
}

int AudioDocAdapter::getDocType() const
{
    return DocType::Audio;
}

VideoDocAdapter::VideoDocAdapter(const QString &docId, QWidget *container)
    : AVDocAdapter(docId, container, new VideoPlayerView(mainWindow(), false))
{
    view()->resize(640, 360);
}

int VideoDocAdapter::getDocType() const
{
    return DocType::Video;
}

AiDocAdapter::AiDocAdapter(const QString &docId, QWidget *container)
    : AVDocAdapter(docId, container, new AiVideoPlayerView(mainWindow(), false))
{
    view()->resize(640, 360);
}

int AiDocAdapter::getDocType() const
{
    return DocType::AiVideo;
}

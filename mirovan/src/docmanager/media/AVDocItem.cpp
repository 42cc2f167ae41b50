#include "docmanager/media/AVDocItem.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "docmanager/MutiDocManager.h"
#include "model/User.h"
#include "report/modules/ReportOnlineDocInfo.h"
#include "utils/utility/Utility.h"
#include "view/MainWindow.h"
#include "view/avplayer/AudioPlayerView.h"
#include "view/avplayer/VideoPlayerView.h"

#include <QDebug>

namespace {

QWidget *hostWidget()
{
    MainWindow *window = MainWindow::instance();
    return window ? window->hostWidget() : nullptr;
}

QString stateName(int state)
{
    static const char *const names[] = {"StoppedState", "PlayingState", "PausedState"};
    return state >= 0 && state < 3 ? QString::fromLatin1(names[state]) : QString::number(state);
}

QString ownUserId()
{
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    return user ? user->getId() : QString();
}

} // namespace

AVDocItem::AVDocItem(const QString &docId, QWidget *container, const QString &docName, int type)
    : DocItem(docId, container, docName)
{
    docType_ = type;
}

AVDocItem::~AVDocItem()
{
    disconnectPlayerView();
    if (view_)
        view_->closePlayer();
    delete view_.data();
}

AVPlayerBaseView *AVDocItem::view() const
{
    return view_;
}

bool AVDocItem::isPlaying() const
{
    return view_ && view_->isPlaying();
}

QString AVDocItem::kindName() const
{
    if (docType_ == DocType::AiVideo)
        return QStringLiteral("AiDocItem");
    return docType_ == DocType::Audio ? QStringLiteral("AudioDocItem") : QStringLiteral("VideoDocItem");
}

void AVDocItem::setTitle(const QString &title)
{
    if (view_)
        view_->setTitle(title);
    customTitle_ = title;
}

void AVDocItem::hide()
{
    if (view_)
        view_->hide();
}

void AVDocItem::close()
{
    if (view_) {
        savedPosition_ = view_->positionSeconds();
        disconnectPlayerView();
        view_->closePlayer();
        delete view_.data();
    }
    opened_ = false;
}

QWidget *AVDocItem::playerWindow()
{
    return view_;
}

bool AVDocItem::isFullScreen()
{
    return view_ && view_->isFullScreen();
}

QRect AVDocItem::geometry()
{
    return view_ ? view_->geometry() : QRect(0, 0, 1, 1);
}

void AVDocItem::createPlayerView()
{
    if (view_)
        return;
    view_ = makeView();
    view_->setupUi();
    view_->setEventFilterTarget(container());
    if (docType_ == DocType::Audio)
        view_->setTitle(customTitle_);
    view_->setVolume(70);
    connectPlayerView();
}

AVPlayerBaseView *AudioDocItem::makeView()
{
    // A large class without the backup mix stream shows the audio bar over the whole window.
    ClientContext *context = ClientContext::instance();
    QWidget *parent = hostWidget();
    if (context && context->getClassMode() == 3
        && context->getConfigValue(QStringLiteral("backupMixStream")) != QLatin1String("true"))
        parent = MainWindow::instance();
    return new AudioPlayerView(parent, true);
}

AVPlayerBaseView *VideoDocItem::makeView()
{
    return new VideoPlayerView(hostWidget(), true);
}

void AVDocItem::connectPlayerView()
{
    if (!view_)
        return;
    viewConnections_ << connect(view_, &AVPlayerBaseView::signal_controlUpdated, this, &AVDocItem::onPlayerControlUpdated)
                     << connect(view_, &AVPlayerBaseView::signal_geometryUpdated, this, &AVDocItem::onGeometryUpdated)
                     << connect(view_, &AVPlayerBaseView::signal_hidden, this, &AVDocItem::onPlayerHidden)
                     << connect(view_, &AVPlayerBaseView::signal_requestProgress, this, &AVDocItem::onRequestProgress)
                     << connect(view_, &AVPlayerBaseView::signal_activated, this, &AVDocItem::onPlayerActivated)
                     << connect(view_, &AVPlayerBaseView::signal_loaded, this, &AVDocItem::onLoadSuccess)
                     << connect(view_, &AVPlayerBaseView::signal_status_error, this, &AVDocItem::onLoadError);
    if (MainWindow *window = MainWindow::instance())
        viewConnections_ << connect(view_, &AVPlayerBaseView::signal_altF4, window, &MainWindow::exitApp);
}

void AVDocItem::disconnectPlayerView()
{
    for (const QMetaObject::Connection &connection : qAsConst(viewConnections_))
        disconnect(connection);
    viewConnections_.clear();
}

bool AVDocItem::openMedia()
{
    if (opened_ && view_) {
        view_->show();
        return true;
    }
    createPlayerView();
    view_->open(docName());
    view_->setStartPosition(savedPosition_);
    if (docType_ == DocType::Video)
        view_->resize(640, 360);
    view_->show();
    if (docType_ == DocType::Video)
        view_->setTitle(customTitle_);
    opened_ = true;
    qDebug().noquote() << kindName() + "::open:" + docId() + "," + docName();
    pendingOpenReport_ = std::make_unique<ReportOnlineDocInfo>();
    pendingOpenReport_->startOpenDoc(docId(), docName(), docType_);
    return opened_;
}

void AVDocItem::synchronizeControl(const QString &receiverId)
{
    DocItem::synchronizeControl(receiverId);
    DefaultOnlineDocSession *session = DefaultOnlineDocSession::instance();
    if (!session || !view_ || view_->isPreloading())
        return;
    session->updateAVDocControl(docId(), view_->playerState(), view_->positionSeconds(), receiverId,
                                view_->playbackRate());
}

void AVDocItem::onPlayerControlUpdated(int playState, int position)
{
    qDebug().noquote() << "AVDocItem::onPlayerControlUpdated: playState=" + stateName(playState)
                              + ",position=" + QString::number(position);
    if (DefaultOnlineDocSession *session = DefaultOnlineDocSession::instance())
        session->updateAVDocControl(docId(), playState, position, QString(), view_ ? view_->playbackRate() : 1.0f);
    emit signal_playStateChanged(playState, position);
}

void AVDocItem::onPlayerHidden()
{
    qDebug() << "AVdocItem::onPlayerHidden";
    ClientContext *context = ClientContext::instance();
    const int mode = context ? context->getClassMode() : 0;
    const QString small = context ? context->getConfigValue(QStringLiteral("smallClassMode")) : QString();
    const bool closesForGood =
        mode == 2
        || (mode == 4 && small != QLatin1String("partial") && small != QLatin1String("super")
            && (!context || context->getSmallClassMode() != QLatin1String("largeGroupClass")));
    if (closesForGood) {
        MutiDocManager::instance()->closeDoc(docName());
        return;
    }
    if (DefaultOnlineDocSession *session = DefaultOnlineDocSession::instance())
        session->removeDoc(docId(), QString());
    MutiDocManager::instance()->removeDocItem(this);
}

void AVDocItem::onRequestProgress()
{
    qDebug() << "AVdocItem::onRequestProgress";
    if (DefaultOnlineDocSession *session = DefaultOnlineDocSession::instance())
        session->requestAVDocProgress(docId(), ownUserId(), QString());
}

void AVDocItem::onPlayerActivated()
{
    qDebug() << "AVDocItem::onPlayerActivated";
    if (DefaultOnlineDocSession *session = DefaultOnlineDocSession::instance())
        session->activateDoc(docId(), QString());
}

void AVDocItem::onLoadSuccess()
{
    onLoadedNotify();
}

void AVDocItem::onLoadError(int code, QString message)
{
    onLoadErrorNotify(code, message);
}

void AVDocItem::onLoadedNotify()
{
    qDebug().noquote() << kindName() + "::onLoadedNotify:" + docId();
    if (!pendingOpenReport_)
        return;
    pendingOpenReport_->reportOpenDocResult(docId(), ReportOnlineDocInfo::DocOpSuccess,
                                            QStringLiteral("success:") + docId(), docType_);
    pendingOpenReport_.reset();
}

void AVDocItem::onLoadErrorNotify(int code, const QString &message)
{
    qDebug().noquote() << kindName() + "::onLoadErrorNotify:" + docId() + ",code:" + QString::number(code)
                              + ",msg" + message;
    if (!pendingOpenReport_)
        return;
    pendingOpenReport_->reportOpenDocResult(docId(), ReportOnlineDocInfo::DocOpFailed,
                                            QStringLiteral("failed,code:%1,msg:").arg(code) + message, docType_);
    pendingOpenReport_.reset();
}

AudioDocItem::AudioDocItem(const QString &docId, QWidget *container, const QString &docName)
    : AVDocItem(docId, container, docName, DocType::Audio)
{
}

VideoDocItem::VideoDocItem(const QString &docId, QWidget *container, const QString &docName)
    : AVDocItem(docId, container, docName, DocType::Video)
{
}

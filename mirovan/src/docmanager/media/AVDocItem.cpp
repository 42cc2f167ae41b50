/*
 * Runs the controlling player of an audio or video document and passes what it does to the online
 * session. openMedia creates the view on first use, wires its signals and starts an open report,
 * which the first load result completes. close saves the position and destroys the view, so the
 * next opening builds a new one and resumes from there. The view is held by a QPointer because it
 * can be destroyed from outside, and each use depends on it still being there.
 */
#include "docmanager/media/AVDocItem.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "docmanager/MutiDocManager.h"
#include "model/User.h"
#include "report/modules/ReportOnlineDocInfo.h"
#include "docmanager/media/DocPlayerFactory.h"
#include "docmanager/media/DocPlayerView.h"
#include "utils/utility/Utility.h"

#include <QDebug>

namespace {

DocPlayerView *makePlayer(int docType, DocPlayerFactory::Place place)
{
    DocPlayerFactory *players = MutiDocManager::instance()->players();
    if (!players) {
        qWarning() << "AVDocItem: no players were handed to the document manager";
        return nullptr;
    }
    return players->createPlayer(docType, true, place);
}

// State 1 reads "PlayingState"; a number outside 0 to 2 is printed as it is, so 7 gives "7".
QString stateName(int state)
{
    static const char *const names[] = {"StoppedState", "PlayingState", "PausedState"};
    return state >= 0 && state < 3 ? QString::fromLatin1(names[state]) : QString::number(state);
}

// Empty when there is no context or nobody is logged in.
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
    // No player yet: the first open makes it, so an item never opened holds no window.
    docType_ = type;
}

AVDocItem::~AVDocItem()
{
    // Disconnecting comes first: a hidden signal sent while the player closes would otherwise
    // reach onPlayerHidden, which asks the manager to remove this very item.
    disconnectPlayerView();
    destroyView();
}

void AVDocItem::destroyView()
{
    if (!view_)
        return;
    view_->closePlayer();
    // Tested again because closing may already have destroyed the view, in which case the QPointer
    // is null.
    if (view_)
        delete view_->widget();
}

DocPlayerView *AVDocItem::view() const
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
    // Kept even without a player, since a view made later takes its title from here.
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
        // The position must be read before the view is destroyed; openMedia hands it to the next
        // player as its start. When there is no view, the position saved earlier stays.
        savedPosition_ = view_->positionSeconds();
        disconnectPlayerView();
        destroyView();
    }
    opened_ = false;
}

QWidget *AVDocItem::playerWindow()
{
    return view_ ? view_->widget() : nullptr;
}

bool AVDocItem::isFullScreen()
{
    return view_ && view_->isFullScreen();
}

QRect AVDocItem::geometry()
{
    // Without a player callers get a 1 by 1 rectangle at the origin, not an empty one.
    return view_ ? view_->widget()->geometry() : QRect(0, 0, 1, 1);
}

bool AVDocItem::createPlayerView()
{
    if (view_)
        return true;
    // makeView is pure virtual in this class, so this must not run from the AVDocItem constructor;
    // a subclass constructor body may call it.
    view_ = makeView();
    if (!view_)
        return false;
    view_->setupUi();
    view_->setEventFilterTarget(container());
    // Audio gets its title here, before it is shown; video gets it in openMedia after show().
    if (docType_ == DocType::Audio)
        view_->setTitle(customTitle_);
    // Set for each new view, so a volume the user chose does not survive close and reopen.
    view_->setVolume(70);
    connectPlayerView();
    return true;
}

DocPlayerView *AudioDocItem::makeView()
{
    // A large class without the backup mix stream shows the audio bar over the whole window.
    ClientContext *context = ClientContext::instance();
    // Stays HostArea without a context. In class mode 3 an unset "backupMixStream" counts as not
    // "true" and therefore selects Window.
    DocPlayerFactory::Place place = DocPlayerFactory::Place::HostArea;
    if (context && context->getClassMode() == 3
        && context->getConfigValue(QStringLiteral("backupMixStream")) != QLatin1String("true"))
        place = DocPlayerFactory::Place::Window;
    return makePlayer(DocType::Audio, place);
}

DocPlayerView *VideoDocItem::makeView()
{
    return makePlayer(DocType::Video, DocPlayerFactory::Place::HostArea);
}

void AVDocItem::connectPlayerView()
{
    if (!view_)
        return;
    // Alt+F4 on the player reaches MainWindow::exitApp through the factory that made it.
    viewConnections_ << connect(view_, &DocPlayerView::signal_controlUpdated, this, &AVDocItem::onPlayerControlUpdated)
                     << connect(view_, &DocPlayerView::signal_geometryUpdated, this, &AVDocItem::onGeometryUpdated)
                     << connect(view_, &DocPlayerView::signal_hidden, this, &AVDocItem::onPlayerHidden)
                     << connect(view_, &DocPlayerView::signal_requestProgress, this, &AVDocItem::onRequestProgress)
                     << connect(view_, &DocPlayerView::signal_activated, this, &AVDocItem::onPlayerActivated)
                     << connect(view_, &DocPlayerView::signal_loaded, this, &AVDocItem::onLoadSuccess)
                     << connect(view_, &DocPlayerView::signal_status_error, this, &AVDocItem::onLoadError);
}

void AVDocItem::disconnectPlayerView()
{
    // Removes just the connections recorded by connectPlayerView; others made on the view, such as
    // those of AiDocItem, are untouched.
    for (const QMetaObject::Connection &connection : qAsConst(viewConnections_))
        disconnect(connection);
    viewConnections_.clear();
}

bool AVDocItem::openMedia()
{
    // A document that is still open is only shown again: no reload, no jump to the saved position
    // and no second report. If the view was destroyed from outside, opened_ alone is not enough
    // and a new player is made.
    if (opened_ && view_) {
        view_->show();
        return true;
    }
    if (!createPlayerView())
        return false;
    view_->open(docName());
    view_->setStartPosition(savedPosition_);
    if (docType_ == DocType::Video)
        view_->widget()->resize(640, 360);
    view_->show();
    if (docType_ == DocType::Video)
        view_->setTitle(customTitle_);
    opened_ = true;
    qDebug().noquote() << kindName() + "::open:" + docId() + "," + docName();
    // Replaces a report still waiting from an earlier opening, so a later load result counts for
    // this one.
    pendingOpenReport_ = std::make_unique<ReportOnlineDocInfo>();
    pendingOpenReport_->startOpenDoc(docId(), docName(), docType_);
    return opened_;
}

void AVDocItem::synchronizeControl(const QString &receiverId)
{
    DocItem::synchronizeControl(receiverId);
    DefaultOnlineDocSession *session = DefaultOnlineDocSession::instance();
    // Nothing is sent while the view is preloading.
    if (!session || !view_ || view_->isPreloading())
        return;
    session->updateAVDocControl(docId(), view_->playerState(), view_->positionSeconds(), receiverId,
                                view_->playbackRate());
}

void AVDocItem::onPlayerControlUpdated(int playState, int position)
{
    qDebug().noquote() << "AVDocItem::onPlayerControlUpdated: playState=" + stateName(playState)
                              + ",position=" + QString::number(position);
    // The empty receiver id addresses nobody in particular, unlike synchronizeControl, which names
    // one. If the view has gone, the rate is sent as 1.0. The local signal follows even when there
    // is no session.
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
    // Mode 2 closes the document in every case. Mode 4 does so unless "smallClassMode" is
    // "partial" or "super" or the context reports "largeGroupClass". In mode 3, for example, the
    // document is withdrawn through the session and only this item is removed from the manager.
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
    // As with closeDoc above, this is the last step: the manager may let go of the item, so no
    // member should be used afterwards.
    MutiDocManager::instance()->removeDocItem(this);
}

void AVDocItem::onRequestProgress()
{
    qDebug() << "AVdocItem::onRequestProgress";
    // Our own user id goes along as the asker, the third argument stays empty.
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
    // The report is dropped once a result is in, so only the first outcome of an opening counts; a
    // later load or error signal is just logged.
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
    // The message is appended after arg() has run, so a "%1" inside it stays untouched. Code 404
    // with "timeout" gives "failed,code:404,msg:timeout".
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

/*
 * Turns commands received for a media document into calls on one player view, made once in the
 * constructor. applyCommand reads the JSON and hands it to applyControl, to feedbackPlayProgress
 * or to the player's window, while the view's own sync request travels the other way through
 * requestSync. The view may be missing from the start or be destroyed early, so it is tested
 * before use. The subclasses at the end add the document type and a starting size.
 */
#include "docmanager/media/AVDocAdapter.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "docmanager/media/DocPlayerFactory.h"
#include "docmanager/media/DocPlayerView.h"
#include "model/User.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDebug>
#include <QWidget>

AVDocAdapter::AVDocAdapter(const QString &docId, QWidget *container, DocPlayerFactory *players, int docType)
    : SlideAdapter(docId, container), players_(players)
{
    view_ = players ? players->createPlayer(docType, false, DocPlayerFactory::Place::Window) : nullptr;
    // An adapter without a view stays usable: openPresentation returns false and the other calls
    // do nothing.
    if (!view_) {
        qWarning().noquote() << "AVDocAdapter: no player for " + docId;
        return;
    }
    view_->setupUi();
    view_->setEventFilterTarget(container);
    connect(view_, &DocPlayerView::signal_requestSynch, this, &AVDocAdapter::onRequestSyncControl);
}

AVDocAdapter::~AVDocAdapter()
{
    // The QPointer reads null once the view has been destroyed elsewhere, which avoids a second
    // delete here.
    if (view_)
        delete view_->widget();
}

QWidget *AVDocAdapter::window() const
{
    return players_ ? players_->window() : nullptr;
}

DocPlayerView *AVDocAdapter::view() const
{
    return view_;
}

bool AVDocAdapter::openPresentation(const QString &path)
{
    if (path.isEmpty() || !view_)
        return false;
    qDebug().noquote() << "AVDocAdapter::openPresentation:" + path;
    // Opening the same address again only shows the player, so playback does not restart and a
    // window the user moved is not centred again. The comparison covers the whole text, backups
    // included.
    if (path == url_) {
        view_->show();
        return true;
    }
    view_->open(path);
    view_->show();
    if (QWidget *window = this->window())
        centerWidgetOnParent(view_->widget(), window);
    url_ = path;
    return true;
}

bool AVDocAdapter::openPresentationWithBackups(const QString &path, const QStringList &backupUrls)
{
    QString text = path;
    // Address "a" with backups "b" and "c" becomes "a;b;c", and that joined text is also what url_
    // remembers.
    for (const QString &backup : backupUrls)
        text += QLatin1Char(';') + backup;
    return openPresentation(text);
}

QWidget *AVDocAdapter::widget()
{
    return view_ ? view_->widget() : nullptr;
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
    // A missing user does not stop the answer; it goes out with an empty user id.
    if (!session || requesterId.isEmpty() || !view_)
        return;
    session->feedbackAVDocProgress(docId(), view_->positionSeconds(), user ? user->getId() : QString(), requesterId);
}

void AVDocAdapter::applyControl(int playState, int position, float playbackRate)
{
    if (!view_)
        return;
    // State 0 carries no play order, and its rate is not applied either.
    if (playState == 0)
        return;
    // Only state 1 plays; any other non-zero state passes false along with the position. State 2
    // at position 30 with rate 0 gives play(false, 30) and leaves the rate as it was.
    view_->play(playState == 1, position);
    if (playbackRate != 0.0f)
        view_->setPlaybackRate(playbackRate);
}

void AVDocAdapter::applyCommand(const QString &cmd, const QJsonObject &command)
{
    if (cmd == QLatin1String("updateAVDocControl")) {
        // Going through QVariant accepts numbers sent as text, such as "30", where
        // QJsonValue::toInt would give 0. A missing field becomes 0, so a command without
        // playState is ignored and one without playbackRate keeps the current rate.
        applyControl(command.value(QStringLiteral("playState")).toVariant().toInt(),
                     command.value(QStringLiteral("position")).toVariant().toInt(),
                     command.value(QStringLiteral("playbackRate")).toVariant().toFloat());
    } else if (cmd == QLatin1String("requestAVDocProgress")) {
        // The asker's id may come as a number; it is answered all the same.
        const QString from = Json(command).getString(QStringLiteral("from"));
        if (!from.isEmpty())
            feedbackPlayProgress(from);
    } else if (cmd == QLatin1String("activateDoc") && view_) {
        // The player is not brought forward while its main window is minimised; without a main
        // window it is raised regardless.
        QWidget *window = this->window();
        if (!window || !window->isMinimized()) {
            view_->widget()->raise();
            view_->widget()->activateWindow();
        }
    }
}

AudioDocAdapter::AudioDocAdapter(const QString &docId, QWidget *container, DocPlayerFactory *players)
    : AVDocAdapter(docId, container, players, DocType::Audio)
{
}

int AudioDocAdapter::getDocType() const
{
    return DocType::Audio;
}

VideoDocAdapter::VideoDocAdapter(const QString &docId, QWidget *container, DocPlayerFactory *players)
    : AVDocAdapter(docId, container, players, DocType::Video)
{
    // The base constructor has already tried to make the view, which is null when there was no
    // player.
    if (view())
        view()->widget()->resize(640, 360);
}

int VideoDocAdapter::getDocType() const
{
    return DocType::Video;
}

AiDocAdapter::AiDocAdapter(const QString &docId, QWidget *container, DocPlayerFactory *players)
    : AVDocAdapter(docId, container, players, DocType::AiVideo)
{
    if (view())
        view()->widget()->resize(640, 360);
}

int AiDocAdapter::getDocType() const
{
    return DocType::AiVideo;
}

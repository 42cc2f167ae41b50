/*
 * Plays an AI teaching video and couples its player to an aiManager, which receives the player's
 * times and states and signals when an interaction starts or stops. Those signals pass through the
 * slots to onAiStart and onAiStop, which send them as interactive commands if announces() allows
 * it. Unlike plain audio and video, the view and manager are made in the constructor, and open()
 * makes them again if the view has gone. Hiding the item stops the manager and showing it again
 * restarts it.
 */
#include "docmanager/media/AiDocItem.h"

#include "ClientContext.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "aimanager/aiManager.h"
#include "model/ClassEntry.h"
#include "report/modules/ReportOnlineDocInfo.h"
#include "docmanager/MutiDocManager.h"
#include "docmanager/media/DocPlayerFactory.h"
#include "docmanager/media/DocPlayerView.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

AiDocItem::AiDocItem(const QString &docId, QWidget *container, const QString &docName, const QString &data)
    : AVDocItem(docId, container, docName, DocType::AiVideo), data_(data)
{
    // Text that is not a JSON object yields an empty object, so both addresses end up empty and
    // construction continues.
    const QJsonObject object = QJsonDocument::fromJson(data.toUtf8()).object();
    addinsUrl_ = object.value(QStringLiteral("addins_url")).toString();
    componentUrl_ = object.value(QStringLiteral("component_url")).toString();
    // The virtual makeView reached from here resolves to the one in this class, because the base
    // part is already built. The addresses must be parsed first, as the manager is initialised
    // with them.
    createAiView();
    qInfo().noquote() << "AiDocItem() docId" + docId + "path:" + docName + "data:" + data;
}

AiDocItem::~AiDocItem()
{
    // The manager goes before the base destructor deletes the view whose signals it receives.
    if (manager_)
        manager_->stop();
    manager_.reset();
}

DocPlayerView *AiDocItem::makeView()
{
    DocPlayerFactory *players = MutiDocManager::instance()->players();
    if (!players) {
        qWarning() << "AiDocItem: no players were handed to the document manager";
        return nullptr;
    }
    return players->createPlayer(DocType::AiVideo, true, DocPlayerFactory::Place::Window);
}

bool AiDocItem::createAiView()
{
    if (view_)
        return true;
    if (!createPlayerView())
        return false;
    // Reached only with a new view. Assigning destroys a manager left from an earlier view, and
    // its connections go with it. The addresses are passed by init() before start().
    manager_ = std::make_unique<aiManager>();
    manager_->init(addinsUrl_, componentUrl_);
    manager_->start();
    aiManager *manager = manager_.get();
    connect(view_, &DocPlayerView::signal_player_times, manager, &aiManager::slot_timechange);
    connect(view_, &DocPlayerView::signal_playStateChanged, manager, &aiManager::slot_playStateChanged);
    connect(manager, &aiManager::signal_aiStart, this, &AiDocItem::slot_aiStart);
    connect(manager, &aiManager::signal_aiStop, this, &AiDocItem::slot_aiStop);
    return true;
}

bool AiDocItem::open()
{
    qInfo() << "AiDocItem() open()";
    if (opened_ && view_) {
        view_->show();
        // hide() stopped the manager, so showing the document again has to start it.
        if (manager_)
            manager_->start();
        return opened_;
    }
    // On the first opening this finds the constructor's view and returns at once; after close() it
    // builds a new view and manager.
    if (!createAiView())
        return false;
    view_->open(docName());
    view_->setStartPosition(savedPosition_);
    view_->widget()->resize(640, 360);
    view_->show();
    view_->setFullScreen(true);
    view_->setTitle(customTitle_);
    opened_ = true;
    qInfo().noquote() << "AiDocItem::open:" + docId() + "," + docName() + "addinsUrl:" + addinsUrl_
                             + "componentUrl:" + componentUrl_;
    pendingOpenReport_ = std::make_unique<ReportOnlineDocInfo>();
    pendingOpenReport_->startOpenDoc(docId(), docName(), DocType::AiVideo);
    return opened_;
}

void AiDocItem::hide()
{
    qInfo() << "AiDocItem() hide()";
    // The base call hides the player only; the manager has to be stopped separately.
    AVDocItem::hide();
    if (manager_)
        manager_->stop();
}

bool AiDocItem::announces()
{
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    const int mode = context ? context->getClassMode() : 0;
    // Requires a current class with status 2 and class mode 2 or 4. Status 2 in mode 3 gives
    // false, as does a missing context or class.
    return entry && entry->getStatus() == 2 && (mode == 2 || mode == 4);
}

void AiDocItem::onAiStart(const QString &id, const QString &content, int time, int begin)
{
    if (announces())
        if (StreamSession *session = StreamSession::instance())
            session->sendInteractiveCommand(QStringLiteral("start"), id, content, time, begin);
}

void AiDocItem::onAiStop(const QString &id, const QString &content, int time)
{
    if (announces())
        if (StreamSession *session = StreamSession::instance())
            session->sendInteractiveCommand(QStringLiteral("end"), id, content, time, 0);
}

void AiDocItem::slot_aiStart(QString id, QString content, int time, int begin)
{
    qInfo().noquote() << "AiDocItem::slot_aiStart() id=" + id + ", content=" + content
                             + ", time=" + QString::number(time) + ", begin=" + QString::number(begin);
    // The slot logs whether or not the command is then announced.
    onAiStart(id, content, time, begin);
}

void AiDocItem::slot_aiStop(QString id, QString content, int time)
{
    qInfo().noquote() << "AiDocItem::slot_aiStop() id=" + id + ", content=" + content + ", time=" + QString::number(time);
    onAiStop(id, content, time);
}

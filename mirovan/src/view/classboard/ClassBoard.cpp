#include "view/classboard/ClassBoard.h"

#include "ClientContext.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
const ClassEntry *currentClass()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentClass() : nullptr;
}
} // namespace

ClassBoard::ClassBoard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ClassBoard"));
    if (DefaultImSession *session = DefaultImSession::instance())
        connect(session, &ImSession::signal_joined, this, &ClassBoard::joinClassRoom);
    connect(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom, this, &ClassBoard::onLeaveRoom);
}

ClassBoard::~ClassBoard()
{
    qDebug() << "life-cycle:ClassBoard::~ClassBoard";
}

void ClassBoard::setHeaderBar(QWidget *headerBar)
{
    headerBar_ = headerBar;
}

void ClassBoard::setup()
{
    qDebug() << "life-cycle:ClassBoard::setup";
    mainLayout_ = new QVBoxLayout(this);
    mainLayout_->setContentsMargins(0, 0, 0, 0);
    mainLayout_->setSpacing(0);
    contentWidget_ = new QFrame(this);
    contentWidget_->setObjectName(QStringLiteral("contentFrame"));
    contentWidget_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mainLayout_->addWidget(contentWidget_);
    if (DefaultImSession *session = DefaultImSession::instance())
        session->open(QString());
}

void ClassBoard::setActorsPreviewFrame(QWidget *container, bool place)
{
    actorsPreviewFrame_ = container;
    if (!place || !container || !mainLayout_)
        return;
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("mActorsPreviewFrameLayout"));
    row->setContentsMargins(0, 6, 0, 6);
    row->addWidget(container, 0, Qt::AlignTop);
    mainLayout_->insertLayout(0, row);
    container->installEventFilter(this);
}

void ClassBoard::attacheExploreFrame(QWidget *exploreFrame, QWidget *floatExploreFrame)
{
    exploreFrame_ = exploreFrame;
    floatExploreFrame_ = floatExploreFrame;
}

void ClassBoard::reset()
{
    qDebug() << "ClassBoard::reset";
    ready_ = false;
    leaveReason_ = LeaveFromNone;
}

void ClassBoard::showFullScreen()
{
    qDebug() << "ClassBoard::showFullScreen";
}

void ClassBoard::showNormal()
{
    qDebug() << "ClassBoard::showNormal";
}

void ClassBoard::joinClassRoom(QString roomId)
{
    qDebug().noquote() << "ClassBoard::joinClassRoom:" + roomId;
    const ClassEntry *entry = currentClass();
    if (!entry)
        return;
    if (entry->getClassUniqueId() != roomId) {
        qDebug() << "-- roomId diffrent";
        return;
    }
    if (ready_)
        return;
    ready_ = true;
    emit signal_ready();
    if (!entry->isExperienceLesson())
        MsgChannelManager::instance()->enterRoom();
}

void ClassBoard::exitClassRoom(eLeaveFrom reason)
{
    qDebug() << "ClassBoard::exitClassRoom:" << int(reason);
    if (leaveReason_ != LeaveFromNone) {
        qDebug() << "ClassBoard::exitClassRoom: already leaving with" << leaveReason_;
        return;
    }
    leaveReason_ = reason;
    if (ClientContext *context = ClientContext::instance())
        context->setJoinState(3);
    emit signal_leave(currentClass(), reason);
}

void ClassBoard::onLeaveRoom(const ClassEntry *classEntry, eLeaveFrom reason)
{
    if (classEntry && classEntry == currentClass())
        exitClassRoom(reason);
}

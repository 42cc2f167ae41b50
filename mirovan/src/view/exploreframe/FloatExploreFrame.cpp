#include "view/exploreframe/FloatExploreFrame.h"

#include <QDebug>

FloatExploreFrame::FloatExploreFrame(QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("floatExploreFrame"));
    setFixedWidth(60);
}

void FloatExploreFrame::setup()
{
    qDebug() << "FloatExploreFrame::setup";
}

void FloatExploreFrame::reset()
{
    qDebug() << "FloatExploreFrame::reset";
}

void FloatExploreFrame::slot_UnfinishedClassJoin(const ClassEntry *) {}

void FloatExploreFrame::slot_ClassLeave(const ClassEntry *, eLeaveFrom) {}

void FloatExploreFrame::slot_ClassboardReady() {}

void FloatExploreFrame::onUnShareScreen() {}

void FloatExploreFrame::onRevokeAuthorizeAllUsers() {}

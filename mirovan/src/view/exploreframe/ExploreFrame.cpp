#include "view/exploreframe/ExploreFrame.h"

#include <QDebug>
#include <QVBoxLayout>

ExploreFrame::ExploreFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("exploreFrame"));
    setFixedWidth(240);
}

void ExploreFrame::setup()
{
    qDebug() << "ExploreFrame::setup";
}

void ExploreFrame::reset()
{
    qDebug() << "ExploreFrame::reset";
}

void ExploreFrame::showFullScreen() {}

void ExploreFrame::showNormal() {}

void ExploreFrame::classBoardReady()
{
    qDebug() << "ExploreFrame::classBoardReady";
}

void ExploreFrame::setActorsPreviewFrame(QWidget *container)
{
    actorsPreviewFrame_ = container;
    if (!container)
        return;
    auto *column = qobject_cast<QVBoxLayout *>(layout());
    if (!column) {
        column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
    }
    column->addWidget(container);
}

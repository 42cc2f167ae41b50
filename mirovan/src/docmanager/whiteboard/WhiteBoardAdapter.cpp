#include "docmanager/whiteboard/WhiteBoardAdapter.h"

#include "ClientContext.h"

#include <QWidget>

WhiteBoardAdapter::WhiteBoardAdapter(const QString &docId, QWidget *container) : SlideAdapter(docId, container)
{
    board_ = new QWidget(container);
    ClientContext *context = ClientContext::instance();
    QString background = context ? context->getConfigValue(QStringLiteral("whiteboardBackground")) : QString();
    if (background.isEmpty())
        background = QStringLiteral("white");
    board_->setAttribute(Qt::WA_StyledBackground);
    board_->setStyleSheet(QStringLiteral("background:%1;").arg(background));
}

WhiteBoardAdapter::~WhiteBoardAdapter()
{
    close();
}

bool WhiteBoardAdapter::openPresentation(const QString &)
{
    return true;
}

void WhiteBoardAdapter::show()
{
    if (board_)
        board_->show();
}

void WhiteBoardAdapter::hide()
{
    if (board_)
        board_->hide();
}

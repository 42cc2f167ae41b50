#include "view/exploreframe/XRoomPopUp.h"

#include <QVBoxLayout>

XRoomPopUp::XRoomPopUp(QWidget *parent)
    : BasePopupView(parent)
{
}

void XRoomPopUp::initContent(QWidget *centerFrame)
{
    if (!centerFrame)
        return;
    centerFrame->setObjectName(QStringLiteral("xroompopview"));
    centerFrame->setStyleSheet(QStringLiteral("#xroompopview {background-color: rgb(69,73,97);border-radius:10px;}"));
    auto *layout = new QVBoxLayout(centerFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

/*
 * Builds a fixed-size bubble with two lines of text from the UI settings and paints its background
 * itself. The constructor sets up neither window flags nor labels, so initUi has to run once
 * before the bubble is shown; moveToPoint then places it.
 */
#include "view/snapshootview/SnapPopupView.h"

#include "utils/uisettings/UISettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

SnapPopupView::SnapPopupView(QWidget *parent)
    : QDialog(parent)
    , background_(QStringLiteral(":/bkg/images/snap_popup.9.png"))
{
}

void SnapPopupView::initUi()
{
    // Qt::Window makes this a top-level window in spite of its parent, so move() takes global
    // coordinates.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Lets the screen show through wherever the background picture is transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();
    setFixedSize(121, 73);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("snappopupframe"));
    frame->setFixedSize(121, 73);
    frame->setStyleSheet(QStringLiteral("#snappopupframe {background-color:transparent;}"));
    auto *outer = new QHBoxLayout(frame);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(0);
    auto *inner = new QVBoxLayout();
    inner->setSpacing(0);
    // Together with the outer margins this leaves the labels 121 - 20 - 24 = 77 by 73 - 20 - 22 =
    // 31 pixels.
    inner->setContentsMargins(12, 11, 12, 11);
    UISettings *ui = UISettings::instance();
    auto *top = new QLabel(frame);
    top->setObjectName(QStringLiteral("snappopuptoplabel"));
    top->setTextFormat(Qt::PlainText);
    top->setText(ui->getString(QStringLiteral("snappopuptoplabel")));
    top->setStyleSheet(QStringLiteral("QLabel{font-size:13px;color:#262626;background-color:transparent;}"));
    auto *bottom = new QLabel(frame);
    bottom->setObjectName(QStringLiteral("snappopupbottomlabel"));
    bottom->setTextFormat(Qt::PlainText);
    bottom->setText(ui->getString(QStringLiteral("snappopupbottomlabel")));
    bottom->setStyleSheet(QStringLiteral("QLabel{font-size:13px;color:#8c8c8c;background-color:transparent;}"));
    inner->addWidget(top, 0, Qt::AlignTop);
    inner->addWidget(bottom, 0, Qt::AlignBottom);
    outer->addLayout(inner);
}

void SnapPopupView::moveToPoint(const QPoint &point)
{
    // The gap keeps the bubble's corner off the given point itself.
    move(point + QPoint(7, 7));
}

void SnapPopupView::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    background_.paint(painter, size(), "SnapPopupView::paintEvent:");
}

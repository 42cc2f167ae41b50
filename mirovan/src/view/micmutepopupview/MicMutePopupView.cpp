/*
 * Shows a small fixed-size popup with a text, an unmute button and a close button, and hides it
 * after three seconds. initView() has to run before showFor(), which calculates the position from
 * the popup's width and height. showFor() also stores the user id that the unmute button later
 * sends out through NotificationCenter. Neither showFor() nor showAt() calls show(), so that is
 * left to the caller.
 */
#include "view/micmutepopupview/MicMutePopupView.h"

#include "adapter/imsession/NotificationCenter.h"
#include "utils/uisettings/UISettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>

namespace {

constexpr int kHideAfterMs = 3000;

} // namespace

MicMutePopupView::MicMutePopupView(QWidget *parent)
    : QDialog(parent), m_background(QStringLiteral(":/bkg/images/mic_mute_popup_r.9.png"))
{
}

void MicMutePopupView::initView()
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setAttribute(Qt::WA_TranslucentBackground);
    // The buttons and the timer only hide the popup, so they do not trigger this deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();
    setFixedSize(226, 50);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("snappopupframe"));
    frame->setFixedSize(226, 50);
    // The id selector keeps the style on this frame, away from the label and buttons inside it.
    frame->setStyleSheet(QStringLiteral("#snappopupframe {background-color:transparent;}"));
    frame->show();
    UISettings *ui = UISettings::instance();
    auto *left = new QLabel(ui->getString(QStringLiteral("micmutepoplabelleft"), QString()), frame);
    left->setStyleSheet(QStringLiteral("QLabel{font-size:13px;color:#262626;background-color:transparent;}"));
    auto *cancel = new QPushButton(ui->getString(QStringLiteral("micmutepoplabelright"), QString()), frame);
    cancel->setObjectName(QStringLiteral("micmutecancel"));
    cancel->setStyleSheet(QStringLiteral("QPushButton{font-size:13px;color:#5fa2ee;background-color:transparent;}"));
    connect(cancel, &QPushButton::clicked, this, &MicMutePopupView::slot_cancelMuteBtnClicked);
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("micmuteclose"));
    close->setFixedSize(10, 10);
    close->setStyleSheet(QStringLiteral("QPushButton{background-image:url(:/bkg/images/mic_mute_popup_btn_close.png);"
                                        "background-repeat: none;background-position: center;}"));
    connect(close, &QPushButton::clicked, this, &MicMutePopupView::slot_closeBtnClicked);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(15, 5, 10, 10);
    row->setSpacing(0);
    row->addWidget(left, 0, Qt::AlignCenter);
    row->addWidget(cancel, 0, Qt::AlignCenter);
    // The layout belongs to the frame, so adding the button makes it a child of the frame,
    // although it was created with the dialog as parent.
    row->addWidget(close, 0, Qt::AlignCenter);
}

void MicMutePopupView::showAt(QPoint point)
{
    move(point + QPoint(7, 7));
    raise();
}

void MicMutePopupView::showFor(QWidget *anchor, const QString &userId)
{
    // Without an anchor the stored user, the position and a running timer all stay as they were.
    if (!anchor)
        return;
    m_userId = userId;
    const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
    // The right edge lands 23 pixels beyond the anchor's centre: for an anchor at 1000, 40 wide, x
    // is 1000 - 226 + 20 + 23 = 817, and the edge is at 1043.
    int x = corner.x() - width() + anchor->width() / 2 + 23;
    const int y = corner.y() - height();
    // An anchor at 100, 40 wide, would give -83, so the popup opens to the right instead, at 123.
    // The flag avoids loading the other image again.
    if (x < 0) {
        x = corner.x() + 23;
        if (!m_leftArrow) {
            m_background.load(QStringLiteral(":/bkg/images/mic_mute_popup_l.9.png"));
            m_leftArrow = true;
        }
    }
    move(x, y);
    raise();
    // A repeated call gets the full three seconds; the old timer must go first, as its id is about
    // to be overwritten.
    if (m_hideTimerId > 0)
        killTimer(m_hideTimerId);
    m_hideTimerId = startTimer(kHideAfterMs, Qt::CoarseTimer);
}

void MicMutePopupView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_hideTimerId) {
        QDialog::timerEvent(event);
        return;
    }
    // Timers from startTimer() repeat until killed. An id of 0 means that none is running.
    killTimer(m_hideTimerId);
    m_hideTimerId = 0;
    hide();
}

void MicMutePopupView::slot_closeBtnClicked()
{
    hide();
}

void MicMutePopupView::slot_cancelMuteBtnClicked()
{
    hide();
    // The local copy stays intact even if a receiver calls showFor() and replaces the stored id.
    QString id = m_userId;
    emit NotificationCenter::instance()->signal_unmuteActor(id);
}

void MicMutePopupView::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // Painted after the base class, so the image lies over its output and beneath the child
    // widgets.
    m_background.paint(painter, size(), "MicMutePopupView::paintEvent:");
}

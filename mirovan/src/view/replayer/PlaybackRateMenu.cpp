/*
 * Builds a small frameless tool window of rate buttons and paints a rounded box with an arrow at
 * its lower edge. The buttons share one slot, which takes the rate from the sender, stores it,
 * emits the change signal and closes the menu.
 */
#include "view/replayer/PlaybackRateMenu.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

namespace ReplayerSpace {

PlaybackRateMenu::PlaybackRateMenu(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(90, 170);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QWidget{background-color: rgba(69, 73, 97, 90%)}"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 5, 0, arrowSize_ + 5);
    for (const char *rate : {"2.0", "1.5", "1.25", "1.0"})
        createRateButton(QLatin1String(rate));
}

void PlaybackRateMenu::createRateButton(const QString &rate)
{
    auto *button = new QPushButton(rate + QLatin1Char('X'), this);
    // The name holds the bare number, such as "1.5", while the label reads "1.5X". The slot reads
    // the name, so the suffix never gets into the rate.
    button->setObjectName(rate);
    button->setFixedSize(90, 40);
    button->setStyleSheet(QStringLiteral(
        "QPushButton {border:none; background-color: transparent; font-size: 14px;color:#ffffff;}"
        "QPushButton:hover {background-color: rgba(222,228,255,30%); font-size:14px; color:#ffffff;}"));
    connect(button, &QPushButton::clicked, this, &PlaybackRateMenu::slot_playbackRateChanged);
    layout()->addWidget(button);
}

void PlaybackRateMenu::slot_playbackRateChanged()
{
    // Called directly instead of by a button, the slot has no sender; the rate then stays and the
    // menu just closes.
    if (auto *button = qobject_cast<QPushButton *>(sender())) {
        // Stored before the signal goes out, so a receiver that asks for the current rate gets the
        // new one.
        currentRate_ = button->objectName();
        emit signal_playbackRateChanged();
    }
    close();
}

void PlaybackRateMenu::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(69, 73, 97));
    painter.drawRoundedRect(QRect(0, 0, width(), height() - arrowSize_), 10, 10);
    // The arrow's base lies on the box's lower edge and its tip at the bottom centre: x = 45 at a
    // width of 90.
    const QPointF arrow[3] = {QPointF(width() / 2 - arrowSize_, height() - arrowSize_),
                              QPointF(width() / 2 + arrowSize_, height() - arrowSize_),
                              QPointF(width() / 2, height())};
    painter.drawPolygon(arrow, 3);
    QWidget::paintEvent(event);
}

} // namespace ReplayerSpace

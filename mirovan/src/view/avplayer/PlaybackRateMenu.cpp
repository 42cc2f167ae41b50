/*
 * Builds a frameless tool window with a column of rate buttons and paints the box and arrow behind
 * them. A click stores the button's rate, emits a signal without arguments and closes the window,
 * so listeners fetch the value through currentRate().
 */
#include "view/avplayer/PlaybackRateMenu.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

PlaybackRateMenu::PlaybackRateMenu(QWidget *parent)
    : PlaybackRateMenu(parent, ArrowAbove)
{
}

PlaybackRateMenu::PlaybackRateMenu(QWidget *parent, ArrowSide side)
    : QWidget(parent)
    , side_(side)
{
    setFixedSize(90, 170);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // The arrow's side gets 8 + 5 = 13 pixels of margin and the opposite side 5, which keeps the
    // buttons off the arrow.
    if (side_ == ArrowAbove)
        layout->setContentsMargins(0, arrowSize_ + 5, 0, 5);
    else
        layout->setContentsMargins(0, 5, 0, arrowSize_ + 5);
    for (const char *rate : {"2.0", "1.5", "1.25", "1.0"})
        createRateButton(QLatin1String(rate));
    setStyleSheet(QStringLiteral("QWidget{background-color: rgba(69, 73, 97, 90%)}"));
}

void PlaybackRateMenu::createRateButton(const QString &rate)
{
    auto *button = new QPushButton(rate + QLatin1Char('X'), this);
    // The object name holds the bare rate, such as "1.5", without the X; the click slot reads it
    // from there.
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
    if (auto *button = qobject_cast<QPushButton *>(sender())) {
        // Stored before the signal, since a directly connected listener reads the rate during the
        // emit.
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
    painter.setBrush(QColor(69, 73, 97, 255));
    const int w = width(), h = height(), a = arrowSize_;
    if (side_ == ArrowAbove) {
        // At 90 pixels wide the tip is at (45, 0) and the base runs from (37, 8) to (53, 8), where
        // the box begins.
        const QPointF arrow[3] = {QPointF(w / 2, 0), QPointF(w / 2 - a, a), QPointF(w / 2 + a, a)};
        painter.drawPolygon(arrow, 3);
        painter.drawRoundedRect(QRect(0, a, w, h - a), 10, 10);
    } else {
        painter.drawRoundedRect(QRect(0, 0, w, h - a), 10, 10);
        const QPointF arrow[3] = {QPointF(w / 2 - a, h - a), QPointF(w / 2 + a, h - a), QPointF(w / 2, h)};
        painter.drawPolygon(arrow, 3);
    }
    QWidget::paintEvent(event);
}

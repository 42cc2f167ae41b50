/*
 * Gives a frameless tool window a barely visible surface and passes the position of a press,
 * whichever button made it, to the subclass's clickPage().
 */
#include "view/headview/HeaderStripWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

HeaderStripWindow::HeaderStripWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &HeaderStripWindow::applicationStateChanged);
}

void HeaderStripWindow::applicationStateChanged(Qt::ApplicationState) {}

void HeaderStripWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // With alpha 0, Windows would let the mouse through.
    painter.fillRect(rect(), QColor(255, 255, 255, 1));
}

void HeaderStripWindow::mousePressEvent(QMouseEvent *event)
{
    clickPage(event->pos().x(), event->pos().y());
}

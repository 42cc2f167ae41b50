#include "view/common/TransparentLayer.h"

#include "win32/msg/Messages.h"
#include "win32/msg/WindowLong.h"

#include <QDebug>
#include <QMoveEvent>
#include <QResizeEvent>

TransparentLayer::TransparentLayer(QWidget *parent)
    : FrameBase(parent)
{
    qDebug() << "TransparentLayer::TransparentLayer";
    setObjectName(QStringLiteral("TransparentLayer"));
    setAttribute(Qt::WA_TranslucentBackground);
    setTopLevelWindow(true, false);
    if (parent) {
        resize(parent->size());
        move(parent->geometry().x(), parent->geometry().y());
        parent->installEventFilter(this);
    }
    setMouseTransparent(true);
}

void TransparentLayer::setMouseTransparent(bool transparent)
{
    const HWND hwnd = win32::hwndOf(this);
    const win32::LONG style = win32::GetWindowLongW(hwnd, win32::GWL_EXSTYLE);
    win32::SetWindowLongW(hwnd, win32::GWL_EXSTYLE,
                          transparent ? style | win32::WS_EX_TRANSPARENT : style & ~win32::WS_EX_TRANSPARENT);
}

bool TransparentLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        switch (event->type()) {
        case QEvent::Move: move(static_cast<QMoveEvent *>(event)->pos()); break;
        case QEvent::Resize: resize(static_cast<QResizeEvent *>(event)->size()); break;
        case QEvent::Show: show(); break;
        case QEvent::Hide: hide(); break;
        default: break;
        }
    }
    return false;
}

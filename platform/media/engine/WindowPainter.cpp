#include "media/engine/WindowPainter.h"

#include <QApplication>
#include <QEvent>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <map>

namespace mediaengine {
namespace {

// A child that covers its window and shows the latest picture: the window itself may paint on
// screen (Qt leaves it alone), so the picture is drawn by a widget of its own.
class RenderSurface : public QWidget
{
public:
    explicit RenderSurface(QWidget *window)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("engineRenderSurface"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        window->installEventFilter(this);
        setGeometry(window->rect());
        show();
    }

    void showPicture(const QImage &image)
    {
        image_ = image;
        if (geometry() != parentWidget()->rect())
            setGeometry(parentWidget()->rect());
        raise();
        update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (image_.isNull())
            return;
        // Whole multiples keep the picture's cells sharp; a smaller window gets it scaled down.
        const QSize size = image_.size();
        QSize target = size;
        const int factor = qMin(width() / qMax(1, size.width()), height() / qMax(1, size.height()));
        if (factor >= 1)
            target = size * factor;
        else
            target = size.scaled(this->size(), Qt::KeepAspectRatio);
        const QRect place(QPoint((width() - target.width()) / 2, (height() - target.height()) / 2), target);
        painter.drawImage(place, image_);
    }

private:
    QImage image_;
};

QMutex g_pendingMutex;
std::map<WindowId, QImage> g_pending;

void paintPending(WindowId window)
{
    QImage image;
    {
        QMutexLocker lock(&g_pendingMutex);
        auto it = g_pending.find(window);
        if (it == g_pending.end())
            return;
        image = it->second;
        g_pending.erase(it);
    }
    QWidget *widget = QWidget::find(WId(window));
    if (!widget)
        return;
    // The surface has no meta-object of its own: found by its name, not by its class, so that
    // another child of the window is never taken for it.
    auto *surface = static_cast<RenderSurface *>(
        widget->findChild<QWidget *>(QStringLiteral("engineRenderSurface"), Qt::FindDirectChildrenOnly));
    if (!surface)
        surface = new RenderSurface(widget);
    surface->showPicture(image);
}

} // namespace

void paintIntoWindow(WindowId window, const QImage &image)
{
    if (!window || image.isNull() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    bool posted = false;
    {
        QMutexLocker lock(&g_pendingMutex);
        posted = g_pending.count(window) > 0;
        g_pending[window] = image;
    }
    if (!posted)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [window] { paintPending(window); },
                                  Qt::QueuedConnection);
}

} // namespace mediaengine

#include "view/previewframe/FlickerManager.h"

#include <QTimer>

namespace {
// Made when the program is loaded, before main runs, and never deleted.
FlickerManager *const g_flickerManager = FlickerManager::instance();
} // namespace

FlickerWork::FlickerWork(int intervalMs, QObject *parent)
    : QObject(parent)
    , timer_(new QTimer(this))
{
    timer_->setInterval(intervalMs);
    connect(timer_, &QTimer::timeout, this, &FlickerWork::blink);
}

void FlickerWork::addWidget(QWidget *widget)
{
    if (widget && !contains(widget))
        widgets_.append(widget);
    timer_->start();
}

void FlickerWork::removeWidget(QWidget *widget)
{
    widgets_.removeAll(widget);
    widgets_.removeAll(nullptr);
    if (widgets_.isEmpty())
        timer_->stop();
}

bool FlickerWork::contains(QWidget *widget) const
{
    return widgets_.contains(widget);
}

bool FlickerWork::isRunning() const
{
    return timer_->isActive();
}

int FlickerWork::interval() const
{
    return timer_->interval();
}

void FlickerWork::blink()
{
    widgets_.removeAll(nullptr);
    for (const QPointer<QWidget> &widget : qAsConst(widgets_))
        widget->setVisible(!widget->isVisible());
}

FlickerManager *FlickerManager::instance()
{
    static FlickerManager *manager = new FlickerManager();
    return manager;
}

FlickerManager::FlickerManager()
    : defaultWork_(new FlickerWork(1000, this))
{
}

void FlickerManager::addWork(const QString &name, int intervalMs)
{
    if (works_.contains(name))
        return;
    works_.insert(name, new FlickerWork(intervalMs < 0 ? 1000 : intervalMs, this));
}

FlickerWork *FlickerManager::work(const QString &name)
{
    return works_.value(name, defaultWork_);
}

/*
 * Blinks groups of widgets, each group from one Qt timer of its own. Adding a widget starts the
 * group's timer and removing the last one stops it; a tick flips the listed widgets one after
 * another. The manager creates the groups as its children and finds them by name.
 */
#include "view/previewframe/FlickerManager.h"

#include <QDebug>
#include <QTimerEvent>

namespace {
// Made when the program is loaded, before main runs.
FlickerManager *const g_flickerManager = FlickerManager::instance();
} // namespace

FlickerWork::FlickerWork(int intervalMs, QObject *parent)
    : QObject(parent)
    , interval_(intervalMs)
{
}

FlickerWork::~FlickerWork()
{
    clear();
}

void FlickerWork::addWidget(QWidget *widget)
{
    if (!widget)
        return;
    if (!contains(widget))
        widgets_.append(widget);
    // An interval of 0 would make Qt fire on every pass of the event loop, so it counts as no
    // blinking.
    if (timerId_ == -1 && interval_ > 0)
        timerId_ = startTimer(interval_, Qt::CoarseTimer);
}

void FlickerWork::removeWidget(QWidget *widget)
{
    if (!widget)
        return;
    widgets_.removeOne(widget);
    if (widgets_.isEmpty())
        stopTimer();
}

void FlickerWork::clear()
{
    widgets_.clear();
    stopTimer();
}

void FlickerWork::stopTimer()
{
    if (timerId_ != -1)
        killTimer(timerId_);
    timerId_ = -1;
}

bool FlickerWork::contains(QWidget *widget) const
{
    return widgets_.contains(widget);
}

void FlickerWork::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId_) {
        QObject::timerEvent(event);
        return;
    }
    for (const QPointer<QWidget> &widget : qAsConst(widgets_)) {
        // isHidden reads the widget's own hide flag, so the flip also works while a parent is
        // hidden; a destroyed widget reads as null and is skipped.
        if (widget)
            widget->setVisible(widget->isHidden());
    }
}

FlickerManager *FlickerManager::instance()
{
    // Never deleted: widgets of any lifetime may still leave their effects while the process ends.
    static FlickerManager *manager = new FlickerManager();
    return manager;
}

FlickerManager::FlickerManager()
    : defaultWork_(new FlickerWork(-1, this))
{
}

FlickerWork *FlickerManager::addWork(const QString &name, int intervalMs)
{
    // For a new name operator[] inserts a null pointer, and the reference lets the assignment
    // below fill that entry.
    FlickerWork *&work = works_[name];
    if (!work)
        work = new FlickerWork(intervalMs < 0 ? 1000 : intervalMs, this);
    return work;
}

FlickerWork *FlickerManager::work(const QString &name)
{
    FlickerWork *found = works_.value(name, nullptr);
    if (found)
        return found;
    // Said once per name: a student's seats ask for the teacher's effect all the time.
    if (!unknownNames_.contains(name)) {
        unknownNames_.insert(name);
        qDebug().noquote() << "FlickerManager::work: no effect named " + name + ", the default one never blinks";
    }
    return defaultWork_;
}

#pragma once
// Named blink jobs: each job toggles the visibility of its widgets at its own interval while it
// has any. The process-wide manager exists from program load and is never deleted.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTimer;

class FlickerWork : public QObject
{
    Q_OBJECT
public:
    FlickerWork(int intervalMs, QObject *parent);

    // Adds the widget once and starts the timer.
    void addWidget(QWidget *widget);
    // Stops the timer when the set becomes empty.
    void removeWidget(QWidget *widget);
    bool contains(QWidget *widget) const;
    int widgetCount() const { return widgets_.size(); }
    bool isRunning() const;
    int interval() const;

private slots:
    void blink();

private:
    QTimer *timer_;
    QList<QPointer<QWidget>> widgets_;
};

class FlickerManager : public QObject
{
    Q_OBJECT
public:
    static FlickerManager *instance();

    // A negative interval means 1000 ms; an existing job keeps its interval.
    void addWork(const QString &name, int intervalMs);
    // The job of the name, else the default job.
    FlickerWork *work(const QString &name);

private:
    FlickerManager();

    QHash<QString, FlickerWork *> works_; // children
    FlickerWork *defaultWork_;
};

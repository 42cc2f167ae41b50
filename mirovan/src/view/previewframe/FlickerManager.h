#pragma once
// Named blink effects: each effect toggles the visibility of its widgets at its own interval
// while it has any, so widgets of one effect blink in step. The process-wide manager exists from
// program load and is never deleted; unknown names get a default effect that collects widgets but never blinks.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

class FlickerWork : public QObject
{
    Q_OBJECT
public:
    // An interval of 0 or less never starts the timer.
    FlickerWork(int intervalMs, QObject *parent);
    ~FlickerWork() override;

    // Null does nothing; a widget is kept once. Starts the timer when it is not running.
    void addWidget(QWidget *widget);
    // Null does nothing; stops the timer when the list becomes empty. Visibility stays as it is.
    void removeWidget(QWidget *widget);
    void clear();
    bool contains(QWidget *widget) const;
    int widgetCount() const { return widgets_.size(); }
    bool isRunning() const { return timerId_ != -1; }
    int interval() const { return interval_; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void stopTimer();

    int interval_;
    int timerId_ = -1;
    QList<QPointer<QWidget>> widgets_;
};

class FlickerManager : public QObject
{
    Q_OBJECT
public:
    static FlickerManager *instance();

    // Creates the effect unless one of the name exists (which keeps its interval); a negative
    // interval means 1000 ms. Returns the effect of the name.
    FlickerWork *addWork(const QString &name, int intervalMs);
    // The effect of the name, else the default effect; never null.
    FlickerWork *work(const QString &name);

private:
    FlickerManager();

    QHash<QString, FlickerWork *> works_; // children
    FlickerWork *defaultWork_;            // child
    QSet<QString> unknownNames_;
};

#pragma once
// A single-shot time-out that its owner can cancel without deleting it at once: it reports its
// data text unless cancelled. Created without parent; the owner deletes it later.
#include <QObject>
#include <QString>

class SingleShootTimer : public QObject
{
    Q_OBJECT
public:
    SingleShootTimer(int msec, const QString &data);

    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

signals:
    void signal_timeout(const QString &data);

private slots:
    void track();

private:
    QString data_;
    bool cancelled_ = false;
};

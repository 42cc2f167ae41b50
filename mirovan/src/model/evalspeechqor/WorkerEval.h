#pragma once
// The evaluator's worker: every call of the speech-evaluation SDK runs here, on the evaluator's
// own thread.
#include <QObject>

class WorkerEval : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool isRunning() const { return running_; }

signals:
    void signal_evalResult(QString result);
    // 1: a bad parameter.
    void signal_error(int code);

public slots:
    void startEval(QString parameter);
    void stopEval(QString parameter);
    QString getRefString() const { return refText_; }

private:
    bool running_ = false;
    QString refText_;
};

#pragma once
// The read-aloud evaluator of the AI courseware page: start with the evaluation parameter (a
// JSON text with "Cloud", "Eval", "EvalType" and "RefText"), stop, and the result text arrives
// through signal_evelResult.
#include <QObject>

class EvalSpeech : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool start(const QString &parameter) = 0;
    virtual bool stop(const QString &parameter) = 0;

signals:
    void signal_evelResult(QString result);
};

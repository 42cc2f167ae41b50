#pragma once
// The read-aloud evaluator over the maker's speech-evaluation SDK. The SDK is called only on the
// worker thread; its result callbacks come on the SDK's own thread and reach the live evaluator
// under a lock, so one that arrives while the evaluator goes away finds nobody. A failed start
// gives no result: the page's adapter records every result text as the student's score.
#include "model/evalspeechqor/EvalSpeech.h"

#include <QThread>

class WorkerEval;

class EvalSpeechQor : public EvalSpeech
{
    Q_OBJECT
public:
    EvalSpeechQor();
    ~EvalSpeechQor() override;

    bool start(const QString &parameter) override;
    bool stop(const QString &parameter) override;
    // From the SDK's result callbacks, on any thread.
    void onEvalResult(const QString &text);
    QString lastResult() const;
    // Called by the callbacks: the text reaches the live evaluator, if any.
    static void deliverResult(const QString &text);

signals:
    void signal_evalStart(QString para);
    void signal_evalStop(QString para);

private:
    QThread thread_;
    WorkerEval *worker_ = nullptr;
    QString lastResult_;
};

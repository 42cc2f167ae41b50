#include "model/evalspeechqor/EvalSpeechQor.h"

#include "model/evalspeechqor/WorkerEval.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// The live evaluator for the SDK's callbacks; read and cleared under the lock.
QMutex evaluatorMutex;
EvalSpeechQor *currentEvaluator = nullptr;

} // namespace

EvalSpeechQor::EvalSpeechQor() : EvalSpeech(nullptr), worker_(new WorkerEval)
{
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(this, &EvalSpeechQor::signal_evalStart, worker_, &WorkerEval::startEval, Qt::QueuedConnection);
    connect(this, &EvalSpeechQor::signal_evalStop, worker_, &WorkerEval::stopEval, Qt::QueuedConnection);
    thread_.start(QThread::InheritPriority);
    QMutexLocker lock(&evaluatorMutex);
    currentEvaluator = this;
}

EvalSpeechQor::~EvalSpeechQor()
{
    {
        QMutexLocker lock(&evaluatorMutex);
        if (currentEvaluator == this)
            currentEvaluator = nullptr;
    }
    // The running evaluation ends on the worker's own thread, before that thread quits: a stop
    // from here would race a start still queued there, which could then leave the SDK recording.
    QMetaObject::invokeMethod(worker_, "stopEval", Qt::BlockingQueuedConnection, Q_ARG(QString, QString()));
    thread_.quit();
    thread_.wait();
}

bool EvalSpeechQor::start(const QString &parameter)
{
    emit signal_evalStart(parameter);
    return true;
}

bool EvalSpeechQor::stop(const QString &parameter)
{
    emit signal_evalStop(parameter);
    return true;
}

void EvalSpeechQor::onEvalResult(const QString &text)
{
    {
        QMutexLocker lock(&evaluatorMutex);
        lastResult_ = text;
    }
    emit signal_evelResult(text);
}

QString EvalSpeechQor::lastResult() const
{
    QMutexLocker lock(&evaluatorMutex);
    return lastResult_;
}

void EvalSpeechQor::deliverResult(const QString &text)
{
    QMutexLocker lock(&evaluatorMutex);
    EvalSpeechQor *evaluator = currentEvaluator;
    if (!evaluator)
        return;
    // Emitted with the lock held, so the evaluator cannot go away meanwhile; receivers on other
    // threads get the text queued.
    evaluator->lastResult_ = text;
    emit evaluator->signal_evelResult(text);
}

/*
 * Turns an evaluation parameter into calls of the speech-evaluation SDK: eval_init and eval_start
 * on a start, eval_stop on a stop. Results do not pass through the worker object; the SDK's
 * callbacks hand them straight to EvalSpeechQor::deliverResult. The evaluator queues both slots to
 * one thread, so they run one after the other and share running_ without a lock.
 */
#include "model/evalspeechqor/WorkerEval.h"

#include "ClientContext.h"
#include "model/evalspeechqor/EvalSpeechQor.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/utility/Utility.h"

#include "media/voiceeval/QorVoiceEvalSDK.h"

#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void callbackEval(void *, char *text, int, const char *)
{
    const QString result = QString::fromUtf8(text ? text : "");
    qDebug().noquote() << "callbackEval :" + result;
    EvalSpeechQor::deliverResult(result);
}

void callbackSilent(void *, char *text, int, const char *)
{
    EvalSpeechQor::deliverResult(QString::fromUtf8(text ? text : ""));
}

QString setting(const char *key)
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getConfigValue(QLatin1String(key)) : QString();
}

} // namespace

void WorkerEval::startEval(QString parameter)
{
    qDebug().noquote() << "startEval para:" + parameter;
    if (running_) {
        qDebug() << "WorkerEval::startEval: already running, ignored";
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(parameter.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qDebug() << "startEval  Error_Parameter 1.";
        emit signal_error(1);
        return;
    }
    const QJsonObject object = document.object();
    const QJsonValue eval = object.value(QStringLiteral("Eval"));
    const QJsonValue cloud = object.value(QStringLiteral("Cloud"));
    const QJsonValue refText = object.value(QStringLiteral("RefText"));
    // Presence is enough for EvalType, while the others must have the right JSON type: "Cloud": 1
    // is refused here, but "EvalType": "2" passes and becomes 0 below.
    if (!eval.isBool() || !object.contains(QStringLiteral("EvalType")) || !refText.isString() || !cloud.isBool()) {
        qDebug() << "startEval  Error_Parameter 2.";
        emit signal_error(1);
        return;
    }
    // "./s_assess" of the application folder and "./log/" of the data location, whatever the
    // working directory is.
    const QByteArray modelFolder = QDir(getApplicationDirPath()).filePath(QStringLiteral("s_assess")).toUtf8();
    const QByteArray logFolder = (QDir(getDataLocationPath()).filePath(QStringLiteral("log")) + QLatin1Char('/')).toUtf8();
    refText_ = refText.toString();
    const QByteArray ref = refText_.toUtf8();
    CQorEvalInterface::_SDKNEWPARA para;
    para.cloud = cloud.toBool() ? 1 : 0;
    para.eval = eval.toBool() ? 1 : 0;
    // A number only; any other kind of value reads as 0.
    const QJsonValue evalType = object.value(QStringLiteral("EvalType"));
    para.evalType = evalType.isDouble() ? int(evalType.toDouble()) : 0;
    // The pointers lead into the local byte arrays above, which is why those have names: a
    // temporary would be gone before eval_init is called.
    para.modelFolder = modelFolder.constData();
    para.flag = 1;
    para.refText = ref.constData();
    para.logFolder = logFolder.constData();

    stopEval(QString());
    const int result = CQorEvalInterface::eval_init(para, callbackEval, callbackSilent);
    qDebug() << "WorkerEval::startEval result=" << result;
    // running_ stays false on a failure, so the next start is taken and a stop does not reach
    // eval_stop.
    if (result != 0) {
        char buffer[256] = {};
        CQorEvalInterface::get_error_str(buffer, result);
        qDebug().noquote() << "WorkerEval::startEval:" + QString::fromUtf8(buffer);
        return;
    }
    running_ = true;
    CQorEvalInterface::eval_start();
}

// EvalSpeechQor's destructor calls this by name with a QString argument, so it has to stay a slot
// with this signature; a mismatch shows only at run time. That call comes whether or not an
// evaluation runs, which the running_ test allows for.
void WorkerEval::stopEval(QString)
{
    if (!running_)
        return;
    running_ = false;
    qDebug() << "stopEval ";
    // The service's id and key are passed on, never logged.
    std::string url = setting("evalServiceUrl").toStdString();
    std::string appId = setting("evalAppId").toStdString();
    std::string appKey = setting("evalAppKey").toStdString();
    CQorEvalInterface::eval_stop(url, appId, appKey);
}

#include "adapter/recorderadapter/TrtcRecordAdapter.h"

#include "adapter/recorderadapter/RecorderMessages.h"
#include "report/ReportFunctions.h"

#include <QDebug>
#include <QFileInfo>

namespace {

const char kProgram[] = "trtcwriter.exe";

RecorderProgramValues trtcValues()
{
    RecorderProgramValues v;
    v.className = QStringLiteral("TrtcRecordAdapter");
    v.trackerName = QStringLiteral("TrtcTracker");
    v.programFile = QString::fromLatin1(kProgram);
    v.windowTitle = QStringLiteral("TrtcRMainWindow");
    v.reportWord = QStringLiteral("trtcwriter");
    v.logWord = QStringLiteral("trtc");
    v.initCode = QStringLiteral("2016");
    v.initEvent = QStringLiteral("trtc-record-initialize");
    v.initDoneCode = QStringLiteral("2017");
    v.initDoneEvent = QStringLiteral("trtc-initialize-finished");
    v.foundCode = QStringLiteral("2018");
    v.foundEvent = QStringLiteral("recorderFound");
    v.notStartedText = QStringLiteral("trtc-recorder-not-started");
    v.serversExhaustedKey = QStringLiteral("trtc_failedToConnectRTMPServer");
    v.findNullLog = QStringLiteral("record handle is null");
    v.reconnectLog = QStringLiteral("--restart recorder");
    v.missingProgramLog = QStringLiteral("-- %1 not found").arg(QString::fromLatin1(kProgram));
    v.foundReported = [] { return ReportContext::instance()->trtcFoundReported(); };
    v.setFoundReported = [] { ReportContext::instance()->setTrtcFoundReported(true); };
    return v;
}

} // namespace

TrtcRecordAdapter::TrtcRecordAdapter() : RecorderWindowAdapter(trtcValues()) {}

bool TrtcRecordAdapter::readRecorderParams(RecorderParams &params)
{
    params.clear();
    params.sdkAppId = configValue("trtcSdkAppId");
    params.appId = configValue("trtcAppId");
    params.bizId = configValue("trtcBizId");
    params.userId = configValue("trtcUserId");
    params.signKey = configValue("trtcUserSig");
    if ((params.sdkAppId.isEmpty() || params.signKey.isEmpty() || params.userId.isEmpty())
        && configValue("streamService") == QLatin1String("trtc"))
        params.sdkAppId = configValue("streamSdkAppId");
    return !params.sdkAppId.isEmpty() && !params.signKey.isEmpty() && !params.userId.isEmpty()
           && !params.appId.isEmpty() && !params.bizId.isEmpty();
}

bool TrtcRecordAdapter::isReadyToStart()
{
    const QString program = QString::fromLatin1(kProgram);
    if (!QFileInfo(applicationProgramPath(program)).isFile()) {
        qWarning().noquote() << QStringLiteral("-- %1 not found").arg(program);
        reportRecordMessage(QStringLiteral("trtcwriter-not-exist"));
        return false;
    }
    RecorderParams params;
    if (!readRecorderParams(params)) {
        qWarning().noquote() << QStringLiteral("-- %1 param error").arg(program);
        reportRecordMessage(QStringLiteral("trtcwriter-param-error"));
        return false;
    }
    return true;
}

QStringList TrtcRecordAdapter::programArguments() const
{
    // Empty credentials go as empty arguments; the recorder's own events tell the outcome.
    RecorderParams params;
    readRecorderParams(params);
    return {QStringLiteral("-hostName"), QString::fromLatin1(recordermsg::kHostWindowTitle),
            QStringLiteral("-hostHandle"), QString::number(quint32(hostWindow())),
            QStringLiteral("-sdkAppId"), params.sdkAppId,
            QStringLiteral("-signKey"), params.signKey,
            QStringLiteral("-userId"), params.userId,
            QStringLiteral("-appId"), params.appId,
            QStringLiteral("-bizId"), params.bizId};
}

/*
 * Supplies what sets the trtcwriter recorder apart: a table of values given to the base class at
 * construction, a readiness check and the program's arguments. The base class drives the window
 * protocol from these. The check and the arguments both take the credentials from
 * readRecorderParams, so they agree on which setting feeds which field.
 */
#include "adapter/recorderadapter/TrtcRecordAdapter.h"

#include "adapter/recorderadapter/RecorderMessages.h"
#include "report/ReportContext.h"


namespace {

RecorderProgramValues trtcValues()
{
    RecorderProgramValues v = RecorderWindowAdapter::writerProgramValues(QStringLiteral("trtc"), QStringLiteral("Trtc"), 2016);
    v.findNullLog = QStringLiteral("record handle is null");
    v.reconnectLog = QStringLiteral("--restart recorder");
    v.missingProgramLog = QStringLiteral("-- trtcwriter.exe not found");
    // The members are plain function pointers, so these lambdas can't capture anything; the flag
    // is reached through ReportContext::instance() on each call.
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
    // Only sdkAppId is borrowed, so a missing signKey or userId still makes the result false.
    if ((params.sdkAppId.isEmpty() || params.signKey.isEmpty() || params.userId.isEmpty())
        && configValue("streamService") == QLatin1String("trtc"))
        params.sdkAppId = configValue("streamSdkAppId");
    return !params.sdkAppId.isEmpty() && !params.signKey.isEmpty() && !params.userId.isEmpty()
           && !params.appId.isEmpty() && !params.bizId.isEmpty();
}

bool TrtcRecordAdapter::isReadyToStart()
{
    return writerReadyToStart(QStringLiteral("trtc"), [] {
        RecorderParams params;
        return readRecorderParams(params);
    });
}

QStringList TrtcRecordAdapter::programArguments() const
{
    // Empty credentials go as empty arguments; the recorder's own events tell the outcome.
    RecorderParams params;
    readRecorderParams(params);
    // The list alternates name and value. An empty credential has to stay as an element, or every
    // later pair would shift by one.
    return {QStringLiteral("-hostName"), QString::fromLatin1(recordermsg::kHostWindowTitle),
            QStringLiteral("-hostHandle"), QString::number(quint32(hostWindow())),
            QStringLiteral("-sdkAppId"), params.sdkAppId,
            QStringLiteral("-signKey"), params.signKey,
            QStringLiteral("-userId"), params.userId,
            QStringLiteral("-appId"), params.appId,
            QStringLiteral("-bizId"), params.bizId};
}

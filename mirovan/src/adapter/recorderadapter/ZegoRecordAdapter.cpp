#include "adapter/recorderadapter/ZegoRecordAdapter.h"

#include "adapter/recorderadapter/RecorderMessages.h"
#include "report/ReportFunctions.h"

#include <QDebug>
#include <QFileInfo>

namespace {

const char kProgram[] = "zegowriter.exe";

RecorderProgramValues zegoValues()
{
    RecorderProgramValues v;
    v.className = QStringLiteral("ZegoRecordAdapter");
    v.trackerName = QStringLiteral("ZegoTracker");
    v.programFile = QString::fromLatin1(kProgram);
    v.windowTitle = QStringLiteral("ZegoRMainWindow");
    v.reportWord = QStringLiteral("zegowriter");
    v.logWord = QStringLiteral("zego");
    v.initCode = QStringLiteral("2013");
    v.initEvent = QStringLiteral("zego-record-initialize");
    v.initDoneCode = QStringLiteral("2014");
    v.initDoneEvent = QStringLiteral("zego-initialize-finished");
    v.foundCode = QStringLiteral("2015");
    v.foundEvent = QStringLiteral("recorderFound");
    v.notStartedText = QStringLiteral("zego-recorder-not-started");
    v.serversExhaustedKey = QStringLiteral("zego_failedToConnectRTMPServer");
    v.findNullLog = QStringLiteral("zegoWnd is null");
    v.reconnectLog = QStringLiteral("--restart zego record");
    v.missingProgramLog = QStringLiteral("-- zegoWriter.exe not found");
    v.foundReported = [] { return ReportContext::instance()->zegoFoundReported(); };
    v.setFoundReported = [] { ReportContext::instance()->setZegoFoundReported(true); };
    return v;
}

} // namespace

ZegoRecordAdapter::ZegoRecordAdapter() : RecorderWindowAdapter(zegoValues()) {}

bool ZegoRecordAdapter::isReadyToStart()
{
    const QString program = QString::fromLatin1(kProgram);
    if (!QFileInfo(applicationProgramPath(program)).isFile()) {
        qWarning().noquote() << QStringLiteral("-- %1 not found").arg(program);
        reportRecordMessage(QStringLiteral("zegowriter-not-exist"));
        return false;
    }
    if (configValue("zegorecordappid").isEmpty() || configValue("zegorecordsignkey").isEmpty()) {
        qWarning().noquote() << QStringLiteral("-- %1 param error").arg(program);
        reportRecordMessage(QStringLiteral("zegowriter-param-error"));
        return false;
    }
    return true;
}

QStringList ZegoRecordAdapter::programArguments() const
{
    const QString businessType = configValue("zegoRecordBusinessType");
    return {QStringLiteral("-hostName"), QString::fromLatin1(recordermsg::kHostWindowTitle),
            QStringLiteral("-hostHandle"), QString::number(quint32(hostWindow())),
            QStringLiteral("-sdkAppId"), configValue("zegorecordappid"),
            QStringLiteral("-signKey"), configValue("zegorecordsignkey"),
            QStringLiteral("-audioSampleRate"), privacyRecord() ? QStringLiteral("48000") : QStringLiteral("32000"),
            QStringLiteral("-businessType"),
            businessType.isEmpty() ? QStringLiteral("2") : QString::number(businessType.toInt())};
}

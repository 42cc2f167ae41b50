/*
 * Supplies the zegowriter recorder's values, readiness check and arguments to the base class,
 * which runs the window protocol with them. Unlike the TRTC twin it reads its settings directly at
 * each use, so a setting renamed in the check must be renamed in the arguments too.
 */
#include "adapter/recorderadapter/ZegoRecordAdapter.h"

#include "adapter/recorderadapter/RecorderMessages.h"
#include "report/ReportContext.h"


namespace {

RecorderProgramValues zegoValues()
{
    RecorderProgramValues v = RecorderWindowAdapter::writerProgramValues(QStringLiteral("zego"), QStringLiteral("Zego"), 2013);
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
    return writerReadyToStart(QStringLiteral("zego"), [] {
        return !configValue("zegorecordappid").isEmpty() && !configValue("zegorecordsignkey").isEmpty();
    });
}

QStringList ZegoRecordAdapter::programArguments() const
{
    // Passing the business type through toInt normalises it: unset gives "2", "07" gives "7", and
    // text that is not a number gives "0".
    const QString businessType = configValue("zegoRecordBusinessType");
    // The host window handle travels as a decimal number beside the window title.
    return {QStringLiteral("-hostName"), QString::fromLatin1(recordermsg::kHostWindowTitle),
            QStringLiteral("-hostHandle"), QString::number(quint32(hostWindow())),
            QStringLiteral("-sdkAppId"), configValue("zegorecordappid"),
            QStringLiteral("-signKey"), configValue("zegorecordsignkey"),
            QStringLiteral("-audioSampleRate"), privacyRecord() ? QStringLiteral("48000") : QStringLiteral("32000"),
            QStringLiteral("-businessType"),
            businessType.isEmpty() ? QStringLiteral("2") : QString::number(businessType.toInt())};
}

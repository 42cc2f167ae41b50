/*
 * Supplies the names, report codes, log texts and flag accessors that make the shared recorder
 * window adapter drive kmrecorder.exe. The table is filled once by a free function and handed to
 * the base constructor, and the behaviour itself stays in the base. A change here therefore alters
 * what is searched for, reported or logged, not the order of steps.
 */
#include "adapter/recorderadapter/KMRecordAdapter.h"

#include "report/ReportContext.h"

namespace {

RecorderProgramValues kmValues()
{
    RecorderProgramValues v;
    v.className = QStringLiteral("KMRecordAdapter");
    v.trackerName = QStringLiteral("KMTracker");
    v.programFile = QStringLiteral("kmrecorder.exe");
    v.windowTitle = QStringLiteral("KMRMainWindow");
    v.reportWord = QStringLiteral("kmrecorder");
    v.logWord = QStringLiteral("km");
    v.initCode = QStringLiteral("2010");
    v.initEvent = QStringLiteral("km-initialize");
    v.initDoneCode = QStringLiteral("2011");
    v.initDoneEvent = QStringLiteral("km-initialize finished");
    v.foundCode = QStringLiteral("2012");
    v.foundEvent = QStringLiteral("kmFound");
    v.notStartedText = QStringLiteral("km recorder not initialized");
    v.serversExhaustedKey = QStringLiteral("km_failedToConnectRTMPServer");
    v.findNullLog = QStringLiteral("kmWnd is null");
    v.reconnectLog = QStringLiteral("--restart km record");
    v.missingProgramLog = QStringLiteral("-- kmrecorder.exe not found");
    // Both lambdas ask for the report context when called, not when the table is built. The flag
    // lives in that shared context, so a second adapter sees what the first one set.
    v.foundReported = [] { return ReportContext::instance()->kmFoundReported(); };
    v.setFoundReported = [] { ReportContext::instance()->setKmFoundReported(true); };
    v.findMethod = QStringLiteral("findKMWindow");
    v.pingMethod = QStringLiteral("pingKM");
    v.startMethod = QStringLiteral("startKM");
    v.micMethod = QStringLiteral("restartKMForMicError");
    v.notStartedMethod = QStringLiteral("kmNotStarted");
    v.foundMethod = QStringLiteral("kmFound");
    v.recorderWord = QStringLiteral("km");
    v.pingFailedLog = QStringLiteral("kmFailed");
    v.trackedProgramWord = QStringLiteral("kmrecorder");
    v.mediaSdk = true;
    return v;
}

} // namespace

KMRecordAdapter::KMRecordAdapter() : RecorderWindowAdapter(kmValues()) {}

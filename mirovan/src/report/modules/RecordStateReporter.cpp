/*
 * Follows one recording through a small state machine and sends a key event when a call moves it
 * on. The usual path is Idle, StartRequested, Started, Stopped, and a new start is accepted from
 * Stopped as well as from Idle. Requests and confirmations arrive through separate methods, and
 * the state decides which of them is reported. An error ends in Stopped from whatever state it
 * arrives in.
 */
#include "report/modules/RecordStateReporter.h"

#include "report/ReportContext.h"
#include "report/ReportFunctions.h"

#include <QDebug>

namespace {

enum State { Idle = 0, StartRequested = 1, Started = 2, Stopped = 3 };

ReportParams modeParams(int mode)
{
    return {{QStringLiteral("rec_mode"), QString::number(mode)}};
}

} // namespace

void RecordStateReporter::startRecordReset()
{
    qInfo() << "RecordStateReporter::startRecord reset";
    m_mode = 0;
    m_state = Idle;
}

void RecordStateReporter::startRecord(int mode)
{
    qInfo() << "RecordStateReporter::startRecord:" << mode;
    // Stored before the state check, so even a start that is not reported sets the mode that
    // stopRecord() and onRecordError() will use.
    m_mode = mode;
    // A start request already pending or confirmed is not reported again until a stop, an error or
    // a reset.
    if (m_state != Idle && m_state != Stopped)
        return;
    reportExtraParamTip(QStringLiteral("common"), QStringLiteral("start_record"), QString(), QString(), modeParams(mode),
                        QStringLiteral("start-") + recordModeText(mode), 0, QString());
    qDebug().noquote() << QStringLiteral("RecordStateReporter::startRecord:report start:") + QString::number(mode);
    m_state = StartRequested;
}

void RecordStateReporter::onRecordStart(int mode)
{
    qInfo() << "RecordStateReporter::onRecordStart:" << mode;
    // Accepts a confirmation after Stopped too, so a recording that begins again without a new
    // startRecord() is still reported. In Started, a repeated confirmation is ignored.
    if (m_state != StartRequested && m_state != Stopped)
        return;
    reportExtraParamTip(QStringLiteral("common"), QStringLiteral("start_record_ret"), QString(), QString(),
                        modeParams(mode), QStringLiteral("started-") + recordModeText(mode), 0, QString());
    qDebug() << "RecordStateReporter::onRecordStart:report started";
    m_state = Started;
}

// Shared end of both stop paths. Setting Stopped here means that whichever of stopRecord() and
// onRecordStop() comes first sends the event and the other stays silent.
void RecordStateReporter::reportStopped(int mode)
{
    reportExtraParamTip(QStringLiteral("common"), QStringLiteral("record_stopped"), QString(), QString(),
                        modeParams(mode), QStringLiteral("stop-") + recordModeText(mode), 0, QString());
    m_state = Stopped;
}

void RecordStateReporter::stopRecord()
{
    qInfo() << "RecordStateReporter::stopRecord";
    if (m_state == Stopped)
        return;
    // The request carries no mode, so the one remembered from startRecord() is sent;
    // onRecordStop() passes on the mode it was given.
    reportStopped(m_mode);
    qDebug() << "RecordStateReporter::stopRecord:report stop";
}

void RecordStateReporter::onRecordStop(int mode)
{
    qInfo() << "RecordStateReporter::onRecordStop:" << mode;
    if (m_state == Stopped)
        return;
    reportStopped(mode);
    qDebug() << "RecordStateReporter::onRecordStop:excute report stopped";
}

void RecordStateReporter::onRecordError(int code, const QString &message)
{
    qInfo() << "RecordStateReporter::onRecordError:" << code << message;
    const ReportParams params = {{QStringLiteral("rec_mode"), QString::number(m_mode)},
                                 {QStringLiteral("rec_ecode"), QString::number(code)},
                                 {QStringLiteral("rec_emsg"), message}};
    const QString text = QStringLiteral("record-error-") + recordModeText(m_mode);
    // An error while the start is pending is the answer to that start, so it goes out as
    // start_record_ret with 1 where a success has 0. In other states it is a recording error of
    // its own. For example, startRecord() followed by two errors gives one failed start and then
    // one recording error.
    if (m_state == StartRequested) {
        reportExtraParamTip(QStringLiteral("common"), QStringLiteral("start_record_ret"), QString(), QString(), params,
                            text, 1, QString());
        qDebug() << "RecordStateReporter::onRecordError:report start failed";
    } else {
        reportErrorTipEx(QStringLiteral("common"), QString(), QString(), params, text, QString(), 0);
        qDebug() << "RecordStateReporter::onRecordError:report record error";
    }
    // The failure counts as the end: a stop that follows sends nothing, and startRecord() can
    // report a new start.
    m_state = Stopped;
}

/*
 * Turns the stages of opening or uploading an online document into messages for ReportManager.
 * startOpenDoc remembers the document, its encoded address and the start time, then arms a timer;
 * the result or the time-out later goes through sendOpenDocResult, which reads that state back. A
 * second startOpenDoc replaces the state, so one object follows one open at a time. sendOpenDocMsg
 * and the static upload report leave the measured open untouched.
 */
#include "report/modules/ReportOnlineDocInfo.h"

#include "report/KeyEventMsg.h"
#include "report/ReportClock.h"
#include "report/ReportFunctions.h"
#include "report/reportmanager/ReportManager.h"

#include <QDebug>
#include <QTextCodec>
#include <QTimerEvent>

#include <memory>

namespace {

void send(std::unique_ptr<ReportMsgBase> msg)
{
    // reportMessage deletes the released message; true keeps a beacon that fails twice for a later
    // resend.
    ReportManager::instance()->reportMessage(msg.release(), true);
}

} // namespace

ReportOnlineDocInfo::ReportOnlineDocInfo(QObject *parent) : QObject(parent) {}

ReportOnlineDocInfo::~ReportOnlineDocInfo()
{
    stopTimer();
}

QString ReportOnlineDocInfo::gb2312Encoded(const QString &text)
{
    QTextCodec *codec = QTextCodec::codecForName("GB2312");
    // A Qt without the GB2312 codec still gets the address reported, as its UTF-8 bytes.
    const QByteArray bytes = codec ? codec->fromUnicode(text) : text.toUtf8();
    // Percent-encoded bytes are plain ASCII, so Latin-1 loses nothing: "中" is D6 D0 in GB2312 and
    // gives "%D6%D0", or "%E4%B8%AD" by way of UTF-8.
    return QString::fromLatin1(bytes.toPercentEncoding());
}

void ReportOnlineDocInfo::stopTimer()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void ReportOnlineDocInfo::startOpenDoc(const QString &docId, const QString &docUrl, int docType)
{
    m_docId = docId;
    m_encodedUrl = gb2312Encoded(docUrl);
    m_docType = docType;
    m_openTime = ReportClock::now();
    auto msg = std::make_unique<OnlineDocMsg>();
    prepareKeyEvent(msg.get());
    msg->setOpt(QStringLiteral("open_doc"));
    msg->setDocId(docId);
    msg->setDocUrl(docUrl);
    msg->setDocType(docType);
    send(std::move(msg));
    m_resultReported = false;
    // An earlier open may still have its timer running; overwriting the id without this would
    // leave that timer ticking with nothing able to kill it.
    stopTimer();
    m_timerId = startTimer(m_timeOutMs, Qt::CoarseTimer);
}

void ReportOnlineDocInfo::reportOpenDocResult(const QString &docId, REPORT_DOCOP_STATUS status, const QString &reason,
                                              int docType)
{
    stopTimer();
    if (docId != m_docId) {
        qCritical() << "opendoc-finished:docid not match";
        return;
    }
    sendOpenDocResult(docId, status, reason, docType);
    m_resultReported = true;
}

void ReportOnlineDocInfo::sendOpenDocResult(const QString &docId, int status, const QString &reason, int docType)
{
    auto msg = std::make_unique<OnlineDocOpenRetMsg>();
    prepareKeyEvent(msg.get());
    msg->setOpt(QStringLiteral("open_doc_ret"));
    msg->setDocId(docId);
    msg->setEncodedDocUrl(m_encodedUrl);
    // A type of 0, as the time-out passes, leaves the message's type field unset.
    if (docType != 0) {
        msg->setDocType(docType);
        m_docType = docType;
    }
    msg->setStatus(status);
    msg->setExtra(reason);
    // Milliseconds since startOpenDoc: opened at 1000 and finished at 4500 gives 3500.
    msg->setDuration(int(ReportClock::now() - m_openTime));
    send(std::move(msg));
}

void ReportOnlineDocInfo::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        checkTimeOut();
    else
        QObject::timerEvent(event);
}

void ReportOnlineDocInfo::checkTimeOut()
{
    // QObject timers repeat, so without this the time-out would be sent again every period.
    // m_resultReported stays false, so a result for the same document that arrives later is still
    // sent.
    stopTimer();
    qDebug() << "ReportOnlineDocInfo::checkTimeOut()";
    if (!m_resultReported)
        sendOpenDocResult(m_docId, DocOpTimeout, QStringLiteral("timeout"), 0);
}

void ReportOnlineDocInfo::reportUploadDocResult(const QString &docId, const QString &docUrl, const QString &docName,
                                                int docType, int status, const QString &reason)
{
    auto msg = std::make_unique<OnlineDocUploadRetMsg>();
    prepareKeyEvent(msg.get());
    msg->setOpt(QStringLiteral("upload_doc_ret"));
    msg->setDocId(docId);
    msg->setEncodedDocUrl(gb2312Encoded(docUrl));
    msg->setDocName(docName);
    msg->setDocType(docType);
    msg->setStatus(status);
    msg->setExtra(reason);
    send(std::move(msg));
}

void ReportOnlineDocInfo::sendOpenDocMsg(const QString &docId, const QString &docUrl, int docType)
{
    auto msg = std::make_unique<OnlineDocMsg>();
    prepareKeyEvent(msg.get());
    msg->setOpt(QStringLiteral("open_offline_doc"));
    msg->setDocId(docId);
    msg->setDocUrl(docUrl);
    msg->setDocType(docType);
    send(std::move(msg));
}

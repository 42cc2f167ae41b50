#include "report/reportmanager/ReportManager.h"

#include "ClientContext.h"
#include "report/LazyInstance.h"
#include "report/ReportClock.h"
#include "report/ReportMsgBase.h"
#include "report/reportmanager/ReportExcutor.h"
#include "utils/UtilityHost.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <memory>

namespace {

const QString kReportServerKey = QStringLiteral("reportServerUrl");
const QString kDefaultBaseKey = QStringLiteral("defaultReportServerUrl");
const QString kDefaultBase = QStringLiteral("https://report.lumivo.example/");
constexpr int kMaxQueuedUrlLength = 20000;
constexpr int kMaxResent = 100;

QString defaultBase()
{
    const ClientContext *context = ClientContext::instance();
    const QString base = context ? context->getConfigValue(kDefaultBaseKey) : QString();
    return base.isEmpty() ? kDefaultBase : base;
}

} // namespace

ReportManager *ReportManager::instance()
{
    return lazyInstance<ReportManager>([] { return new ReportManager(); });
}

ReportManager::ReportManager()
{
    m_excutor = new ReportExcutor(this);
    m_excutor->init();
    m_pending.clear();
    m_thread.setObjectName(QStringLiteral("ReportManager"));
    moveToThread(&m_thread);
    m_resultConnection = connect(m_excutor.data(), &ReportExcutor::signal_reportResult, this,
                                 &ReportManager::slot_onReportResult, Qt::QueuedConnection);
    m_messageConnection = connect(this, &ReportManager::signal_ReportMessage, this,
                                  &ReportManager::slot_onReportMessage, Qt::QueuedConnection);
    m_resendConnection =
        connect(this, &ReportManager::signal_resendFailedMsg, this, &ReportManager::slot_resendFailedMsg);
    m_thread.start(QThread::InheritPriority);
    // The report thread ends with the application object: sending on while the process's statics
    // and libraries go away at exit crashes it. Qt's network layer tears down in a post routine of
    // its own, registered by the first network manager made on the main thread (the client makes
    // this object there first thing), and post routines run last added first: one made here
    // before ours keeps that teardown until the report thread has stopped.
    {
        const QNetworkAccessManager madeFirst;
    }
    qAddPostRoutine([] { ReportManager::instance()->uninit(); });
}

// Log files leave the machine with crash reports: a logged beacon keeps no phone number, e-mail
// address or token in the clear.
QString ReportManager::maskedUrl(const QString &url)
{
    static const QRegularExpression secret(QStringLiteral("([?&](?:uphone|uemail|token)=)[^&#]*"));
    // The same inside an address carried as an encoded value (a document's "docurl"), where the
    // separators are escaped and the value ends at the next encoded "&".
    static const QRegularExpression encoded(
        QStringLiteral("((?:%3[Ff]|%26)(?:uphone|uemail|token)%3[Dd])(?:(?!%26)[^&#])*"));
    QString masked = url;
    return masked.replace(secret, QStringLiteral("\\1***")).replace(encoded, QStringLiteral("\\1***"));
}

void ReportManager::reportMessage(ReportMsgBase *msg, bool keepOnFailure)
{
    if (!msg)
        return;
    std::unique_ptr<ReportMsgBase> owned(msg);
    msg->setId(m_counter.loadAcquire());
    msg->setTime(QDateTime::fromMSecsSinceEpoch(ReportClock::now()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")));
    if (!m_excutor) {
        qDebug() << "ReportManager::reportMessage: reporter is null";
        return;
    }
    QString url;
    if (!generateReqUrl(msg, url)) {
        qDebug() << "ReportManager::generateReqUrl failed";
        return;
    }
    owned.reset();
    if (url.size() < kMaxQueuedUrlLength)
        emit signal_ReportMessage(url, keepOnFailure);
    else
        qWarning().noquote() << "ReportManager::reportMessage:" + maskedUrl(url);
}

bool ReportManager::generateReqUrl(ReportMsgBase *msg, QString &url)
{
    QString base = utilityHost().serviceUrl(kReportServerKey);
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');
    if (base.isEmpty())
        base = defaultBase();
    const QString channel = msg->channel();
    if (channel.isEmpty()) {
        qDebug() << "ReportExcutor::generateReqUrl:channel is null";
        return false;
    }
    const QString query = msg->toQueryString();
    if (query.isEmpty()) {
        qDebug() << "ReportExcutor::generateReqUrl:paras is null";
        return false;
    }
    url = base + channel + QLatin1Char('?') + query;
    return true;
}

void ReportManager::resendFailedMsg()
{
    emit signal_resendFailedMsg();
}

void ReportManager::uninit()
{
    if (!m_thread.isRunning() || QThread::currentThread() == &m_thread)
        return;
    disconnect(m_resultConnection);
    if (m_excutor)
        QMetaObject::invokeMethod(m_excutor.data(), [excutor = m_excutor] {
            if (excutor)
                excutor->uninit();
        }, Qt::BlockingQueuedConnection);
    disconnect(m_messageConnection);
    disconnect(m_resendConnection);
    // The report thread no longer runs anything of ours once the two connections are gone.
    QMetaObject::invokeMethod(this, [this] {
        m_pending.clear();
        m_failed.clear();
        m_counter.storeRelease(0);
    }, Qt::BlockingQueuedConnection);
    // Nothing of ours is left to run there, so the join is short; a bounded wait would leave the
    // thread running into the static destructors.
    m_thread.quit();
    m_thread.wait();
    qDebug() << "ReportManager::uninit: report thread stopped";
}

void ReportManager::slot_onReportMessage(const QString url, bool keep)
{
    reportMessageInner(url, keep);
}

void ReportManager::reportMessageInner(const QString &url, bool keep)
{
    if (!m_excutor) {
        qDebug().noquote() << "ReportManager::reportMessageInner:reporter is null:" + maskedUrl(url);
        return;
    }
    const int id = m_counter.loadAcquire();
    m_pending.insert(id, PendingReport{1, url, keep});
    // A URL the sender refuses gets no result: it is settled here, without retry or resend.
    if (!m_excutor->asyncReportMsg(id, url))
        m_pending.remove(id);
    m_counter.fetchAndAddOrdered(1);
}

void ReportManager::slot_onReportResult(int id, bool ok)
{
    auto entry = m_pending.find(id);
    if (entry == m_pending.end())
        return;
    if (ok) {
        m_pending.erase(entry);
        return;
    }
    if (entry->retriesLeft >= 1) {
        --entry->retriesLeft;
        if (!m_excutor || !m_excutor->asyncReportMsg(id, entry->url))
            m_pending.erase(entry);
        return;
    }
    qDebug() << "ReportManager:report failed";
    UtilityHost &hosts = utilityHost();
    const QString current = hosts.serviceUrl(kReportServerKey);
    QString url = entry->url;
    // An empty address would match everywhere: replacing it would splice the other into every URL.
    if (!current.isEmpty() && url.contains(current)) {
        hosts.changeServiceLine(kReportServerKey);
        const QString changed = hosts.serviceUrl(kReportServerKey);
        for (QString &failed : m_failed)
            failed.replace(current, changed);
        url.replace(current, changed);
        qDebug().noquote() << "reportServerUrl-ChangeLine:" + current + " to " + changed;
    } else {
        qDebug().noquote() << "reportServerUrl-Change failed url:" + maskedUrl(url);
        const QString other = hosts.alternateServiceUrl(kReportServerKey);
        if (!other.isEmpty() && !current.isEmpty())
            url.replace(other, current);
    }
    if (entry->keep)
        m_failed.append(url);
    m_pending.erase(entry);
}

void ReportManager::slot_resendFailedMsg()
{
    QStringList failed;
    failed.swap(m_failed);
    int count = failed.size();
    if (count > kMaxResent) {
        qDebug() << "ReportManager:resentFailedMsg drop exception";
        count = kMaxResent;
    }
    for (int i = 0; i < count; ++i)
        emit signal_ReportMessage(failed.at(i), true);
}

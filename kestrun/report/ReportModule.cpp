#include "report/ReportModule.h"

#include "Settings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace kestrun {

namespace {

QMutex &identityLock()
{
    static QMutex lock;
    return lock;
}

ReportIdentity &identityStore()
{
    static ReportIdentity identity;
    return identity;
}

// Values are escaped: a description that came from outside must not add or replace query items.
QString enc(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

void setReportIdentity(const ReportIdentity &identity)
{
    QMutexLocker lock(&identityLock());
    identityStore() = identity;
}

ReportIdentity reportIdentity()
{
    QMutexLocker lock(&identityLock());
    return identityStore();
}

QString ReportMsgBase::toQueryString(const ReportProgram &program) const
{
    const ReportIdentity who = reportIdentity();
    QString query = QStringLiteral("id=%1&time=%2&guid=%3&uid=%4&os=%5&%6=%7&utype=%8&cv=%9")
                        .arg(QString::number(id), enc(time), enc(who.guid), enc(who.uid), enc(os), program.instKey,
                             enc(who.instid), enc(who.utype), enc(who.cv));
    if (!innerInstId.isEmpty())
        query += QStringLiteral("&innerInstId=") + enc(innerInstId);
    return query;
}

QString commonTipmsg::toQueryString(const ReportProgram &program) const
{
    return ReportMsgBase::toQueryString(program) +
           QStringLiteral("&%1=%2&extra=%3").arg(program.typeKey, enc(type), enc(extra.left(500)));
}

FrequencyFilter &FrequencyFilter::instance()
{
    static FrequencyFilter filter;
    return filter;
}

void FrequencyFilter::setClock(std::function<qint64()> clock)
{
    QMutexLocker lock(&m_lock);
    m_clock = std::move(clock);
}

void FrequencyFilter::clear()
{
    QMutexLocker lock(&m_lock);
    m_entries.clear();
}

void FrequencyFilter::shrinkQueneByTime(qint64 now)
{
    while (!m_entries.isEmpty() && now - m_entries.first().time >= 30001)
        m_entries.removeFirst();
}

bool FrequencyFilter::isPassCheck(const QString &text)
{
    QMutexLocker lock(&m_lock);
    const qint64 now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    shrinkQueneByTime(now);
    int count = 0;
    for (const FilterEntry &entry : qAsConst(m_entries)) {
        if (entry.text == text) {
            if (now - entry.time < 1000) {
                qDebug().noquote() << QStringLiteral("FrequencyFilter too freq:") + text;
                return false;
            }
            ++count;
        }
        if (count > 10) {
            qDebug().noquote() << QStringLiteral("FrequencyFilter overcount:") + text;
            return false;
        }
    }
    m_entries.append({text, now});
    return true;
}

ReportExcutor::ReportExcutor()
    : m_manager(new QNetworkAccessManager)
{
}

ReportExcutor::~ReportExcutor()
{
    delete m_manager;
}

void ReportExcutor::asyncReportMsg(int id, const QString &url)
{
    QNetworkReply *reply = m_manager->get(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
    m_replies.insert(reply, id);
    connect(reply, &QNetworkReply::finished, this, &ReportExcutor::onReportFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &ReportExcutor::onReportError);
}

void ReportExcutor::onReportFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        qDebug() << "ReportExcutor:onReportFinished reply is NULL";
        return;
    }
    // The end is a reply's last signal: freed here, a long run of beacons on one manager does not
    // keep every reply until the manager goes.
    reply->deleteLater();
    const auto it = m_replies.find(reply);
    if (it == m_replies.end()) {
        qDebug() << "ReportExcutor:onReportFinished reply not found";
        return;
    }
    const int id = it.value();
    const bool ok = reply->error() == QNetworkReply::NoError;
    m_replies.erase(it);
    if (!ok) {
        qDebug() << "ReportExcutor:onReportFinished reply Failed";
        reCreateNetManager();
    }
    releaseIfIdle(reply->manager());
    emit signal_reportResult(id, ok);
}

void ReportExcutor::onReportError(QNetworkReply::NetworkError code)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        qDebug() << "ReportExcutor:onReportError reply is NULL";
        return;
    }
    qDebug() << "ReportExcutor:onReportError reply Failed";
    const auto it = m_replies.find(reply);
    if (it == m_replies.end())
        return;
    const int id = it.value();
    m_replies.erase(it);
    const bool ok = code == QNetworkReply::NoError;
    if (!ok)
        reCreateNetManager();
    releaseIfIdle(reply->manager());
    emit signal_reportResult(id, ok);
}

void ReportExcutor::reCreateNetManager()
{
    // The old manager goes once its last reply has ended, so the other beacons still on their
    // way keep their own outcome.
    QNetworkAccessManager *old = m_manager;
    m_manager = new QNetworkAccessManager;
    qDebug() << "ReportExcutor:reCreateNetManager";
    releaseIfIdle(old);
}

void ReportExcutor::releaseIfIdle(QNetworkAccessManager *manager)
{
    if (manager == m_manager)
        return;
    for (auto it = m_replies.cbegin(); it != m_replies.cend(); ++it) {
        if (it.key()->manager() == manager)
            return;
    }
    manager->deleteLater();
}

ReportManager::ReportManager()
    : m_executor(std::make_shared<ReportExcutor>())
{
    connect(m_executor.get(), &ReportExcutor::signal_reportResult, this, &ReportManager::onReportResult);
}


void ReportManager::configure(const ReportProgram &program)
{
    QMutexLocker lock(&m_lock);
    m_program = program;
}

void ReportManager::setReportUrl(const QString &address)
{
    if (address.isEmpty())
        return;
    QMutexLocker lock(&m_lock);
    m_address = address;
    if (!m_address.endsWith(QLatin1Char('/')) && !m_address.endsWith(QLatin1Char('\\')))
        m_address += QLatin1Char('/');
}

QString ReportManager::reportUrl() const
{
    QMutexLocker lock(&m_lock);
    return m_address;
}

bool ReportManager::generateReqUrl(const ReportMsgBase &message, QString &url)
{
    if (reportUrl().isEmpty())
        setReportUrl(Settings::get().reportServerUrl);
    const QString address = reportUrl();
    if (address.isEmpty()) {
        qDebug() << "ReportExcutor::generateReqUrl:url is null";
        return false;
    }
    if (message.channel.isEmpty()) {
        qDebug() << "ReportExcutor::generateReqUrl:channel is null";
        return false;
    }
    const QString query = message.toQueryString(program());
    if (query.isEmpty()) {
        qDebug() << "ReportExcutor::generateReqUrl:paras is null";
        return false;
    }
    url = address + message.channel + QLatin1Char('?') + query;
    return true;
}

void ReportManager::reportMessage(ReportMsgBase *message, bool resend)
{
    std::shared_ptr<ReportMsgBase> owned(message);
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, owned, resend] { send(owned, resend); }, Qt::QueuedConnection);
        return;
    }
    send(owned, resend);
}

void ReportManager::send(std::shared_ptr<ReportMsgBase> message, bool resend)
{
    message->id = m_counter;
    message->time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
    if (!m_executor) {
        qDebug() << "ReportManager::reportMessage: reporter is null";
        return;
    }
    QString url;
    if (!generateReqUrl(*message, url)) {
        qDebug() << "ReportManager::generateReqUrl failed";
        return;
    }
    const int id = m_counter;
    m_executor->asyncReportMsg(id, url);
    {
        QMutexLocker lock(&m_lock);
        m_pending.insert(id, PendingReport{2, url, resend});
    }
    ++m_counter;
}

bool ReportManager::waitForSent(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            QMutexLocker lock(&m_lock);
            if (m_pending.isEmpty())
                return true;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        QEventLoop loop;
        // Connected after onReportResult, so the loop wakes once the result is taken.
        connect(m_executor.get(), &ReportExcutor::signal_reportResult, &loop, &QEventLoop::quit);
        QTimer::singleShot(int(left), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void ReportManager::onReportResult(int id, bool ok)
{
    QMutexLocker lock(&m_lock);
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    if (ok) {
        m_pending.erase(it);
        return;
    }
    if (it->retriesLeft > 0) {
        qDebug() << "ReportManager::onReportResult retry:" << it->retriesLeft;
        const QString url = it->url;
        it->retriesLeft -= 1;
        lock.unlock();
        m_executor->asyncReportMsg(id, url);
        return;
    }
    qDebug().noquote() << QStringLiteral("ReportManager:report failed ") + it->url;
    m_pending.erase(it);
}

void reportCommonTip(const QString &type, const QString &extra)
{
    auto *message = new commonTipmsg;
    message->os = QStringLiteral("windows");
    message->channel = QStringLiteral("common.gif");
    message->type = type;
    message->extra = extra;
    ReportManager::instance()->reportMessage(message, true);
}

void reportEvent(const QString &text)
{
    if (FrequencyFilter::instance().isPassCheck(text))
        reportCommonTip(ReportManager::instance()->program().programType, text);
}

} // namespace kestrun

#pragma once
// The report module of the uploader programs: events become GETs of "common.gif" beacons on
// the report server, frequency-filtered, numbered and retried twice. One build serves the
// uploader and the action gateway; the program's name and its query names are parameters.
#include <QHash>
#include <QMutex>
#include <QNetworkReply>
#include <QObject>

#include "Singleton.h"
#include <QString>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace kestrun {

// Which program reports, and how its query names the event type and the institution.
struct ReportProgram
{
    QString programType = QStringLiteral("kestrun"); // "vantor" in the action gateway
    QString typeKey = QStringLiteral("type");        // "itype" there
    QString instKey = QStringLiteral("instid");      // "lid" there
};

// The identity every beacon carries; set by each new upload task.
struct ReportIdentity
{
    QString guid, uid, instid, utype, cv;
};
void setReportIdentity(const ReportIdentity &identity);
ReportIdentity reportIdentity();

struct ReportMsgBase
{
    virtual ~ReportMsgBase() = default;
    int id = 0;
    QString time = QStringLiteral("n");
    QString innerInstId;
    QString os;
    QString channel;
    // Every value percent-encoded once, so a "&" or "=" in a value stays inside it.
    virtual QString toQueryString(const ReportProgram &program) const;
};

struct commonTipmsg : ReportMsgBase
{
    QString type = QStringLiteral("info");
    QString extra = QStringLiteral("u"); // cut to 500 characters when the query is made
    QString toQueryString(const ReportProgram &program) const override;
};

class FrequencyFilter
{
public:
    static FrequencyFilter &instance();
    // Refuses a text seen less than 1000 ms ago or more than 10 times in the last 30000 ms.
    bool isPassCheck(const QString &text);
    // The clock in milliseconds since the epoch (tests inject one); null restores the real one.
    void setClock(std::function<qint64()> clock);
    void clear();

private:
    void shrinkQueneByTime(qint64 now);
    struct FilterEntry
    {
        QString text;
        qint64 time;
    };
    QMutex m_lock; // the gateway reports from two threads
    QList<FilterEntry> m_entries;
    std::function<qint64()> m_clock;
};

class ReportExcutor : public QObject
{
    Q_OBJECT
public:
    ReportExcutor();
    ~ReportExcutor() override;
    void asyncReportMsg(int id, const QString &url);
    void reCreateNetManager();

signals:
    void signal_reportResult(int id, bool ok);

private slots:
    void onReportFinished();
    void onReportError(QNetworkReply::NetworkError code);

private:
    void releaseIfIdle(QNetworkAccessManager *manager);

    QNetworkAccessManager *m_manager = nullptr;
    QHash<QNetworkReply *, int> m_replies; // reply -> id of its beacon
};

class ReportManager : public QObject, public SafeSingleton<ReportManager>
{
    Q_OBJECT
public:
    void configure(const ReportProgram &program);
    const ReportProgram &program() const { return m_program; }
    void setReportUrl(const QString &address);
    QString reportUrl() const;
    // Takes the message; sends it on the manager's thread.
    void reportMessage(ReportMsgBase *message, bool resend);
    bool generateReqUrl(const ReportMsgBase &message, QString &url);
    // On the manager's thread: processes events until every beacon sent so far has its answer
    // or has used up its retries, for at most timeoutMs. True when none is left on its way.
    bool waitForSent(int timeoutMs);

private slots:
    void onReportResult(int id, bool ok);

private:
    friend class SafeSingleton<ReportManager>;
    ReportManager();
    void send(std::shared_ptr<ReportMsgBase> message, bool resend);
    struct PendingReport
    {
        int retriesLeft = 2;
        QString url;
        bool resend = false;
    };
    ReportProgram m_program;
    int m_counter = 0;
    QString m_address;
    std::shared_ptr<ReportExcutor> m_executor;
    QHash<int, PendingReport> m_pending;
    mutable QMutex m_lock;
};

// The event call: passes the filter, then one "common.gif" beacon with the program's type.
void reportEvent(const QString &text);
void reportCommonTip(const QString &type, const QString &extra);

} // namespace kestrun

/*
 * Drives the Agora adapter through a join, a remote member, warnings, errors and a lost
 * connection, and checks the reports that follow. ReportLog listens to the report manager and
 * keeps a decoded text of each message, which the test then searches. Reports can arrive from
 * other threads or only after queued signals have run, so most checks first wait for a text or a
 * relayed signal. The log must exist before the room is joined, or the join's own reports are
 * missed.
 */
#include "AgoraFixture.h"

#include "adapter/agoraadapter/AgoraEngineEventHandler.h"
#include "adapter/streamcontext/AudioArrivedUsers.h"
#include "report/reportmanager/ReportManager.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"

#include <QMutex>
#include <QSignalSpy>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace agoratest;

namespace {

// Every beacon the client hands to its report thread while it lives, as "key=value" texts of its
// decoded query; the extra text is decoded once more (report functions encode their messages).
class ReportLog
{
public:
    ReportLog()
    {
        // The direct connection runs the lambda on whichever thread emits the signal, so the list
        // is filled without an event loop and needs the mutex. m_receiver is the context object:
        // the connection ends when it is destroyed.
        QObject::connect(
            ReportManager::instance(), &ReportManager::signal_ReportMessage, &m_receiver,
            [this](const QString &url, bool) {
                QStringList parts;
                for (const auto &item : QUrlQuery(QUrl(url)).queryItems(QUrl::FullyDecoded)) {
                    // The query decoding removes one layer, so an extra sent as a%252Cb is a%2Cb
                    // here, and the second decoding makes it a,b.
                    const QString value = item.first == QLatin1String("extra")
                                              ? QUrl::fromPercentEncoding(item.second.toUtf8())
                                              : item.second;
                    parts << item.first + QLatin1Char('=') + value;
                }
                QMutexLocker lock(&m_mutex);
                m_reports << parts.join(QLatin1Char(' '));
            },
            Qt::DirectConnection);
    }
    // Matches a substring inside a single report; a text spread over two reports is not found.
    bool has(const QString &text) const
    {
        QMutexLocker lock(&m_mutex);
        for (const QString &report : m_reports)
            if (report.contains(text))
                return true;
        return false;
    }
    QString all() const
    {
        QMutexLocker lock(&m_mutex);
        return m_reports.join(QLatin1Char('\n'));
    }

private:
    QObject m_receiver;
    mutable QMutex m_mutex;
    QStringList m_reports;
};

class AgoraReportsTest : public AgoraFixture
{
};

} // namespace

TEST_F(AgoraReportsTest, TheChannelMembersWarningsAndErrorsAreReportedWithoutKeys)
{
    ReportLog reports;
    audioArrivedUsers().remove(QStringLiteral("909")); // the set lives for the process
    FrequencyFilter::instance()->clear(); // and so do the report filter's passes
    joinRoom(QStringLiteral("room-r"));
    EXPECT_TRUE(reports.has(QStringLiteral("extra=room-r"))) << reports.all().toStdString();
    EXPECT_TRUE(reports.has(QStringLiteral("firstjoin")));
    {
        // The block limits the student's life: its end destroys the peer, and that produces the
        // leave report awaited below.
        RemoteUser student("room-r", "909");
        ASSERT_TRUE(qortest::waitUntil([&] { return reports.has(QStringLiteral("agora-user-join:909")); }));
        // Its first audio is reported once.
        ASSERT_TRUE(qortest::waitUntil([&] { return reports.has(QStringLiteral("user-audio-come:909")); }, 10000));
    }
    ASSERT_TRUE(qortest::waitUntil([&] { return reports.has(QStringLiteral("agora-user-leave:909")); }));

    QSignalSpy warnings(agora()->eventHandler()->signalObject(), &AgoraSignalObject::signal_warning);
    AGORATEST::raiseWarning(106, "join timeout");
    // The spy shows only that the signal was emitted; the events still queued are run before the
    // log is read.
    ASSERT_TRUE(qortest::waitUntil([&] { return warnings.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports.has(QStringLiteral("agora-join-timeout:106")));
    QSignalSpy errors(agora()->eventHandler()->signalObject(), &AgoraSignalObject::signal_error);
    // 1011 has a text of its own, while 4321 has none and falls back to the general Agora-error
    // form.
    AGORATEST::raiseError(1011, "mic gone");
    AGORATEST::raiseError(4321, "odd");
    ASSERT_TRUE(qortest::waitUntil([&] { return errors.count() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports.has(QStringLiteral("Agora-mic-error-1011,mic gone")));
    EXPECT_TRUE(reports.has(QStringLiteral("Agora-error-4321,odd")));
    // Each class of device error has its own report code and text; the camera's counts in the channel.
    const struct
    {
        int code;
        const char *message, *reportCode, *text;
    } deviceErrors[] = {
        {1003, "camera busy", "code=1000", "Agora-camera-error-1003,camera busy"},
        {1009, "no speaker", "code=1002", "Agora-speaker-error-1009,no speaker"},
        {1002, "audio off", "code=1008", "Agora-audio-error-1002,audio off"},
    };
    for (const auto &row : deviceErrors) {
        AGORATEST::raiseError(row.code, row.message);
        ASSERT_TRUE(qortest::waitUntil([&] { return reports.has(QLatin1String(row.text)); })) << row.code;
        const QString report = reports.all().split(QLatin1Char('\n')).filter(QLatin1String(row.text)).value(0);
        // Whole fields are compared, because a substring search for code=1002 would also match
        // origcode=1002. Messages with spaces are split as well, but the fields checked here
        // contain none.
        const QStringList fields = report.split(QLatin1Char(' '));
        EXPECT_TRUE(fields.contains(QLatin1String(row.reportCode))) << report.toStdString();
        EXPECT_TRUE(fields.contains(QStringLiteral("origcode=%1").arg(row.code))) << report.toStdString();
        EXPECT_TRUE(fields.contains(QStringLiteral("sdk_type=agora"))) << report.toStdString();
    }

    AGORATEST::raiseConnectionLost();
    ASSERT_TRUE(qortest::waitUntil([&] { return reports.has(QStringLiteral("av_disconnect")); }));
    // Checked last, so the search covers the reports of all the steps above.
    for (const char *secret : {"DYNAMIC-SECRET", "RECORD-SECRET", "VENDOR-1"})
        EXPECT_FALSE(reports.has(QLatin1String(secret))) << secret;
}

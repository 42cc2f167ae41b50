#pragma once
// A client context with a signed-in user and a current class, the real business service (its
// time-outs shortened) and two loopback business servers: the main line and the backup line.
#include "adapter/business/DefaultBusinessService.h"
#include "adapter/business/HostUrlCenter.h"

#include "BusinessServer.h"
#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTimer>

namespace businesstest {

using qortest::BusinessServer;
using Fault = BusinessServer::Fault;

// One second of a business time-out lasts this long in the tests: 20 s become 1 s, and the 10 s of
// a join 500 ms, which an answered request does not outlast on a loaded machine (at 5 ms a unit,
// a join answered in 50 ms or more was taken for one never answered).
constexpr int kTimeoutUnitMs = 50;

class BusinessFixture : public contexttest::ContextFixture
{
protected:
    BusinessServer server;
    BusinessServer backup;
    DefaultBusinessService *business = nullptr; // owned by the context

    void SetUp() override
    {
        ContextFixture::SetUp();
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(backup.start());
        // fresh() starts over with the same servers.
        for (BusinessServer *s : {&server, &backup}) {
            s->clearOverrides();
            s->clearRequests();
        }
        resetLines();
    }

    void TearDown() override
    {
        resetLines();
        ContextFixture::TearDown();
    }

    static void resetLines()
    {
        for (const char *key : {"businessServerUrl", "imserverUrl", "virovovuServerUrl", "imPageUrl", "cloudboxUrl",
                                "helpPageUrl", "rtcReportServerUrl", "reportServerUrl", "startPageUrl"}) {
            HostUrlCenter::instance()->changeLineManually(QString::fromLatin1(key), false);
            HostUrlCenter::instance()->setLineIndex(QString::fromLatin1(key), false);
        }
    }

    QByteArray appIni(const QByteArray &extra = QByteArray()) const
    {
        return "{\"appId\":\"app1\",\"evniornment\":\"test\",\"businessServerUrl\":\"" + server.url().toUtf8() +
               "\",\"businessServerUrlbackup\":\"" + backup.url().toUtf8() + "\"" +
               (extra.isEmpty() ? QByteArray() : "," + extra) + "}";
    }

    // Signs in the user and enters the class with scripted answers, then puts the real
    // service in place for the test.
    void begin(const QString &role = QStringLiteral("teacher"), const QString &userId = QStringLiteral("t1"),
               const QJsonObject &classObject = {{"id", "c1"}, {"category", "1vs1"}, {"teacher_id", "t1"}},
               const QByteArray &extraIni = QByteArray())
    {
        start(appIni(extraIni));
        service->userConfig = {{QStringLiteral("businessServerUrl"), server.url()}};
        if (!userId.isEmpty())
            signIn(role, userId, server.tokenOf(userId));
        if (!classObject.isEmpty())
            enterClass(classObject);
        useRealService();
    }

    void useRealService()
    {
        auto real = std::make_unique<DefaultBusinessService>();
        real->setTimeoutUnitMs(kTimeoutUnitMs);
        business = real.get();
        service = nullptr;
        context()->replaceBusinessService(std::move(real));
    }

    QString token(const QString &userId = QStringLiteral("t1")) const { return server.tokenOf(userId); }

    static bool waitFor(QSignalSpy &spy, int count = 1, int timeoutMs = 5000)
    {
        return qortest::waitUntil([&] { return spy.count() >= count; }, timeoutMs);
    }

    // Waits until every reply the service started is handled and deleted (a reply is deleted
    // after its last signal, and lives through the network layer's own resends), and then until a
    // timer of no delay, started after them, has fired with no new reply: whatever the service
    // reports of its requests it has reported, a follow-up its handlers put off to the event loop
    // has had its chance, and every request it made has been answered or has failed, so a test
    // can check that nothing more came.
    bool repliesHandled(int timeoutMs = 5000) const
    {
        const auto none = [this] {
            // A deletion asked for outside any event handler (a manager replaced by a blocking
            // call of the test's own) waits for an event loop the tests do not run.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return business->findChildren<QNetworkReply *>().isEmpty();
        };
        QElapsedTimer clock;
        clock.start();
        while (qortest::waitUntil(none, int(qMax<qint64>(0, timeoutMs - clock.elapsed())))) {
            QObject round;
            bool fired = false;
            QTimer::singleShot(0, &round, [&fired] { fired = true; });
            if (!qortest::waitUntil([&fired] { return fired; }, int(qMax<qint64>(0, timeoutMs - clock.elapsed()))))
                return false;
            if (none())
                return true;
        }
        return false;
    }
};

} // namespace businesstest

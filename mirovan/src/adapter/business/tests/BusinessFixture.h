#pragma once
// A client context with a signed-in user and a current class, the real business service (its
// time-outs shortened) and two loopback business servers: the main line and the backup line.
#include "adapter/business/DefaultBusinessService.h"
#include "adapter/business/HostUrlCenter.h"

#include "BusinessServer.h"
#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <QSignalSpy>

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

    // Lets queued and late signals arrive, so that a test can check that nothing more came.
    static void settle(int ms = 100)
    {
        qortest::waitUntil([] { return false; }, ms);
    }
};

} // namespace businesstest

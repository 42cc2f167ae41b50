#pragma once
// A client context for the reporting tests: a clock the test moves, an empty frequency filter,
// a media service, the beacons handed to the report thread, and a way into a class. The beacons
// go to a sink that takes them all, and each test waits until its beacons have left: one still
// failing on its way would retry, be kept and fill the log of a later test of the program.
#include "ClientContext.h"
#include "adapter/business/HostUrlCenter.h"
#include "model/ClassEntry.h"
#include "report/ReportClock.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"

#include "mirovan/ReportBeacons.h"
#include "report-sink/ReportSink.h"
#include "tests/ContextFixture.h"

namespace reporttest {

class ReportFixture : public contexttest::ContextFixture
{
protected:
    explicit ReportFixture(const char *service) : m_service(service) {}
    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        ReportClock::set([this] { return now; });
        FrequencyFilter::instance()->clear();
        context()->setStreamService(m_service);
        ASSERT_TRUE(m_sink.start());
        context()->setConfigValue(QStringLiteral("reportServerUrl"), m_sink.lineUrl(0));
        HostUrlCenter::instance()->changeLineManually(QStringLiteral("reportServerUrl"), false);
        HostUrlCenter::instance()->getUrl(QStringLiteral("reportServerUrl")); // the report thread's copy
    }
    void TearDown() override
    {
        EXPECT_TRUE(m_sink.waitFor([this](const QList<qortest::Beacon> &arrived) {
            return arrived.size() >= beacons.all().size();
        })) << "beacons handed on: " << beacons.all().size() << ", arrived: " << m_sink.beacons().size();
        ReportClock::set(nullptr);
        ContextFixture::TearDown();
    }
    // Signs in and enters a class of the given category.
    void inClass(const char *userType, const char *userId, const char *category)
    {
        signIn(userType, userId);
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"status", 1}});
        context()->getCurrentClass()->setCategory(category);
    }

    qint64 now = 1700000000000;
    ReportBeacons beacons;

private:
    const char *m_service;
    qortest::ReportSink m_sink;
};

} // namespace reporttest

#pragma once
// A client context for the reporting tests: a clock the test moves, an empty frequency filter,
// a media service, the beacons handed to the report thread, and a way into a class.
#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "report/ReportClock.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"

#include "mirovan/ReportBeacons.h"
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
    }
    void TearDown() override
    {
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
};

} // namespace reporttest

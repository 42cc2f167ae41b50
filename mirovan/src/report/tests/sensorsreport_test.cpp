// Analytics events of the logged-in user reach the analytics server with the common
// properties; a second login starts over under the new user.
#include "report/SensorsReportManager.h"

#include "TestSupport.h"
#include "analytics-sink/AnalyticsSink.h"
#include "tests/ContextFixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture that points the analytics manager at a local sink. Google Test builds a new fixture for
// each test, so the sink and its event counts start empty every time.
class SensorsReportTest : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        // The sink must be running before its url is read into the configuration below, and both
        // settings are in place before a test signs in.
        ASSERT_TRUE(sink.start());
        start();
        context()->setConfigValue("analyticsServerUrl", sink.url());
        context()->setConfigValue("evniornment", "test");
    }
    void TearDown() override
    {
        // Stops the process-wide manager before the context and this fixture's sink go away.
        SensorsReportManager::instance()->uninit();
        ContextFixture::TearDown();
    }
    // Names of the events sent under one user id, in the order the sink holds them. The sink
    // collects for all users, so the id is what separates two logins.
    QStringList events(const QString &distinctId) const
    {
        QStringList names;
        for (const QJsonObject &event : sink.events())
            if (event.value("distinct_id").toString() == distinctId)
                names << event.value("event").toString();
        return names;
    }

    qortest::AnalyticsSink sink;
};

} // namespace

TEST_F(SensorsReportTest, EventsOfTheUserCarryTheCommonProperties)
{
    signIn("teacher", "t5");
    enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t5"}, {"roomid", "r1"}});
    SensorsReportManager::instance()->trackWithProperties("PC_Chat_Mute_Click", {{"mute_chat", "mute"}});
    // Delivery is awaited by polling, up to 10 s. Two events are due: the login's PC_Start and the
    // click.
    ASSERT_TRUE(qortest::waitUntil([this] { return events("t5").size() == 2; }, 10000));
    EXPECT_EQ(events("t5"), QStringList({"PC_Start", "PC_Chat_Mute_Click"}));
    const QJsonObject properties = sink.events().last().value("properties").toObject();
    EXPECT_EQ(properties.value("mute_chat").toString(), "mute");
    EXPECT_EQ(properties.value("uid").toString(), "t5");
    EXPECT_EQ(properties.value("utype").toString(), "teacher");
    // The class entered as "1vsN" is reported with the category code "3", and its id "c1" appears
    // as lid.
    EXPECT_EQ(properties.value("category").toString(), "3");
    EXPECT_EQ(properties.value("lid").toString(), "c1");
    EXPECT_EQ(properties.value("env").toString(), "test");
    // Only the presence of these keys is checked; a failure prints the missing key.
    for (const char *key : {"os", "osv", "res", "net", "cpu", "rem", "guid", "inistid", "cv", "time", "courseid"})
        EXPECT_TRUE(properties.contains(key)) << key;
    // The first login's event had no class yet.
    EXPECT_FALSE(sink.events().first().value("properties").toObject().contains("lid"));
}

TEST_F(SensorsReportTest, ASecondLoginStartsOverUnderTheNewUser)
{
    signIn("student", "s1");
    // Waits for the first user's PC_Start before switching, so that the second login cannot
    // overtake it.
    ASSERT_TRUE(qortest::waitUntil([this] { return events("s1").size() == 1; }, 10000));
    signIn("student", "s2");
    SensorsReportManager::instance()->track("PC_Refresh_Click");
    ASSERT_TRUE(qortest::waitUntil([this] { return events("s2").size() == 2; }, 10000));
    EXPECT_EQ(events("s2"), QStringList({"PC_Start", "PC_Refresh_Click"}));
    // The first user's list must not have grown: the click after the switch belongs to s2 alone.
    EXPECT_EQ(events("s1"), QStringList({"PC_Start"}));
}

TEST_F(SensorsReportTest, NothingIsTrackedWhileStopped)
{
    SensorsReportManager::instance()->uninit();
    EXPECT_FALSE(SensorsReportManager::instance()->isStarted());
    SensorsReportManager::instance()->track("PC_Quickquestion_Click");
    // Signing in starts tracking again, and the arriving PC_Start shows that the sink was
    // reachable while the earlier click stayed away.
    signIn("student", "s3");
    ASSERT_TRUE(qortest::waitUntil([this] { return events("s3").size() == 1; }, 10000));
    EXPECT_EQ(events("s3"), QStringList({"PC_Start"}));
    // Looks through the events of all ids, since a click tracked before the login could have
    // carried an id other than s3.
    for (const QJsonObject &event : sink.events())
        EXPECT_NE(event.value("event").toString(), "PC_Quickquestion_Click");
}

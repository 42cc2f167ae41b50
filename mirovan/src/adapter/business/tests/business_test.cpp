// The business service without a server, its test-mode files, and the address table.
#include "adapter/business/DefaultBusinessService.h"
#include "adapter/business/HostUrlCenter.h"
#include "model/User.h"

#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace contexttest;

namespace {

class DefaultService : public ContextFixture
{
protected:
    DefaultBusinessService business;
};

TEST_F(DefaultService, WithoutServerEveryRequestFails)
{
    start(R"({"startMode":"web"})");
    LogCapture log;
    EXPECT_NE(business.login({"a", "u", "n", "student", "tok-secret", "pw-secret"}, 10).status, 1);
    QString token = "tok-secret";
    EXPECT_FALSE(business.updateToken(token));
    EXPECT_TRUE(business.getUserConfigParams("a", "u", "student", "en", "tok-secret").isEmpty());
    QString raw = "stale";
    EXPECT_TRUE(business.getClassConfigParams("a", "c", "u", "student", "en", "tok-secret", "", "t", raw).isEmpty());
    EXPECT_EQ(raw, "");
    int version = 1;
    EXPECT_TRUE(business.getVirtualDeviceNames(version, "tok-secret").isEmpty());
    EXPECT_EQ(version, 1);
    EXPECT_TRUE(business.requestInnerInstId("tok-secret", 10).isEmpty());
    EXPECT_TRUE(log.contains("-- no business server wired"));
    EXPECT_TRUE(log.contains("DefaultBusinessService::login"));
    EXPECT_FALSE(log.contains("-secret"));
}

TEST_F(DefaultService, TestIsolatedModeReadsTheConfigurationFiles)
{
    writeAppFile("user_config.ini", R"({"businessServerUrl":"http://b/","n":5})");
    writeAppFile("class_config.ini", R"({"classKey":"v"})");
    start(R"({"startMode":"testisolated"})");
    const QHash<QString, QString> user = business.getUserConfigParams("a", "u", "student", "en", "t");
    EXPECT_EQ(user.value("businessServerUrl"), "http://b/");
    EXPECT_EQ(user.value("n"), "5");
    QString raw;
    const QHash<QString, QString> cls = business.getClassConfigParams("a", "c", "u", "student", "en", "t", "", "", raw);
    EXPECT_EQ(cls.value("classKey"), "v");
    EXPECT_EQ(raw, R"({"classKey":"v"})");
}

TEST_F(DefaultService, LoginInfoTakesTheUserRecord)
{
    const User user("u1", "Ann", "pw", "teacher", "tk", "", "", "");
    const LoginInfo info = LoginInfo::fromUser("app", user);
    EXPECT_EQ(info.appId, "app");
    EXPECT_EQ(info.userId, "u1");
    EXPECT_EQ(info.userName, "Ann");
    EXPECT_EQ(info.userType, "teacher");
    EXPECT_EQ(info.token, "tk");
    EXPECT_EQ(info.password, "pw");
}

class HostUrls : public ContextFixture
{
};

TEST_F(HostUrls, AddressesOfTheSettingsForEveryThread)
{
    ClientContext *c = start(R"({"businessServerUrl":"http://b1/"})");
    HostUrlCenter *center = HostUrlCenter::instance();
    EXPECT_EQ(center->getUrl(""), "");
    EXPECT_EQ(center->getUrl("businessServerUrl"), "http://b1/");
    c->setConfigValue("reportServerUrl", "http://r1/");
    center->syncLinesWithBusinessServer();

    QString business, report;
    std::unique_ptr<QThread> reader(QThread::create([&] {
        business = center->getUrl("businessServerUrl");
        report = center->getUrl("reportServerUrl");
    }));
    reader->start();
    ASSERT_TRUE(reader->wait(5000));
    EXPECT_EQ(business, "http://b1/");
    EXPECT_EQ(report, "http://r1/");
}

} // namespace

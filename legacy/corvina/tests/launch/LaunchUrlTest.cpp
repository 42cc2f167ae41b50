// The launch URL of the newer rooms as the main client reads it: its own URL reader and class
// entry take user and class as the launcher sent them.
#include "ClassEntryCommand.h"

#include "ClientContext.h"
#include "CommandLineParser.h"
#include "adapter/business/BusinessService.h"
#include "model/ClassEntry.h"
#include "model/User.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvina;

namespace {

// Gives every user and class a configuration, as a business server would.
class ScriptedBusinessService : public BusinessService
{
public:
    ResultStatus login(const LoginInfo &, int) override { return {}; }
    bool updateToken(QString &) override { return false; }
    QHash<QString, QString> getUserConfigParams(const QString &, const QString &userId, const QString &, const QString &,
                                                const QString &) override
    {
        return userId.isEmpty() ? QHash<QString, QString>{}
                                : QHash<QString, QString>{{"businessServerUrl", "http://127.0.0.1:9/"}};
    }
    QHash<QString, QString> getClassConfigParams(const QString &, const QString &classId, const QString &, const QString &,
                                                 const QString &, const QString &, const QString &, const QString &,
                                                 QString &rawReply) override
    {
        if (classId.isEmpty())
            return {};
        rawReply = "{\"classKey\":\"1\"}";
        return {{"classKey", "1"}};
    }
    QString getLargeClassLines(const QString &, const QString &, const QString &, const QString &, const QString &,
                               const QString &, const QString &, const QString &) override
    {
        return "{\"classKey\":\"1\",\"new_pull_list\":[]}"; // a large class's lines
    }
    QStringList requestInnerInstId(const QString &, int) override { return {}; }
    QStringList getVirtualDeviceNames(int &, const QString &) override { return {}; }
    QString getDeviceTestData(const QString &, const QString &, const QString &, const QString &, const QString &,
                              const QString &) override
    {
        return {};
    }
};

LiveCourseRecord room(std::uint8_t roomType)
{
    LiveCourseRecord r;
    r.id = 2;
    r.classTimeId = 52;
    r.title = QString::fromUtf8("标题 \"quoted\" & more").toStdWString();
    r.startTime = L"202405061930";
    r.dur = 300;
    r.teacherId = 100;
    r.userId = 101;
    r.screenName = L"Li";
    r.roleType = 1;
    r.roomType = roomType;
    r.accList = {{100, L"t", L"Teacher", L"http://p/t.png", L""}, {102, L"s", L"Bo", L"http://p/2.png", L""}};
    return r;
}

} // namespace

class LaunchUrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"QOR_APP_DIR", "QOR_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, root_.filePath(name).toUtf8());
        const QByteArray ini = R"({"appId":"demo","startMode":"web","scheme":"mirovan","evniornment":"test","filelevel":"1",)"
                                R"("analyticsServerUrl":"http://127.0.0.1:9/"})";
        ASSERT_TRUE(qortest::writeFile(QDir(root_.filePath("QOR_APP_DIR")).filePath("app.ini"), ini));
        ASSERT_TRUE(ClientContext::initialize());
        ClientContext::instance()->replaceBusinessService(std::make_unique<ScriptedBusinessService>());
    }
    void TearDown() override { ClientContext::uninitialize(); }

    QTemporaryDir root_;
};

TEST_F(LaunchUrlTest, TheMainClientReadsUserAndClassAsSent)
{
    for (std::uint8_t roomType : {std::uint8_t(7), std::uint8_t(4)}) {
        const LiveCourseRecord record = room(roomType);
        const std::string token = launchToken(L"%uRodaduriLiv_", record.id);
        const std::wstring url = launchUrl(userObject(record, L"http://p/me.png", token), classObject(record, 1));
        ASSERT_TRUE(CommandLineParser().parseInfoFromUrl(QString::fromStdWString(url))) << int(roomType);
        ClientContext *context = ClientContext::instance();
        User *user = context->getCurrentUser();
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->getId(), "101");
        EXPECT_EQ(user->getToken(), QString::fromStdString(token));
        EXPECT_EQ(user->getAvatar(), "http://p/me.png");
        EXPECT_TRUE(user->isTeacher());
        ClassEntry *entry = context->getCurrentClass();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getId(), "52");
        EXPECT_EQ(entry->getTitle(), QString::fromUtf8("标题 \"quoted\" & more"));
        EXPECT_EQ(entry->getInstitutionId(), kApplicationId);
        EXPECT_EQ(entry->getStatus(), 1);
        EXPECT_EQ(entry->getTeacherId(), "100");
        EXPECT_EQ(entry->getEndTime().toString("yyyy-MM-dd HH:mm:ss"), "2024-05-07 00:30:00");
        EXPECT_EQ(entry->needLianMai(), roomType == 7);
        EXPECT_EQ(entry->getRecordMode(), roomType == 7 ? 4 : 0);
        ClientContext::uninitialize();
        SetUp();
    }
}

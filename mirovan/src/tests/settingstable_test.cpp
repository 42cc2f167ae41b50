// The settings table: "app.ini" conversion, the user and class configuration merges, the
// test override files and the settings-derived getters.
#include "ContextFixture.h"
#include "LogCapture.h"

#include "adapter/largeclasslinemanager/LargeClassLineManager.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "modules/performance/PerformanceCenter.h"

#include <QJsonArray>

#include <atomic>
#include <thread>

using namespace contexttest;

namespace {

class SettingsTable : public ContextFixture
{
protected:
    // Signed in as a student of a one-to-one class, with the given class configuration reply.
    void enterWithConfig(const QHash<QString, QString> &config, const QString &classId = QStringLiteral("c1"))
    {
        service->classConfig = config;
        enterClass({{"id", classId}, {"category", "1vs1"}});
    }
};

TEST_F(SettingsTable, AppIniMembersBecomeTexts)
{
    ClientContext *c = start(R"({"appId":"a","n":123,"f":2.5,"t":true,"no":false,"o":{"k":"v"},"arr":[1,2],"nul":null,"s":"text"})");
    EXPECT_EQ(c->getConfigValue("n"), "123");
    EXPECT_EQ(c->getConfigValue("f"), "2.5");
    EXPECT_EQ(c->getConfigValue("t"), "true");
    EXPECT_EQ(c->getConfigValue("no"), "false");
    EXPECT_EQ(c->getConfigValue("o"), QString::fromUtf8(QJsonDocument(QJsonObject{{"k", "v"}}).toJson(QJsonDocument::Indented)));
    EXPECT_EQ(c->getConfigValue("arr"), "");
    EXPECT_EQ(c->getConfigValue("nul"), "");
    EXPECT_EQ(c->getConfigValue("s"), "text");
    EXPECT_EQ(c->getConfigValue("absent"), "");
    EXPECT_EQ(c->getAppId(), "a");
}

TEST_F(SettingsTable, MissingAppIniFailsInitializeButPublishesTheInstance)
{
    EXPECT_FALSE(ClientContext::initialize());
    EXPECT_NE(ClientContext::instance(), nullptr);
}

TEST_F(SettingsTable, AppIniThatIsNoJsonObjectGivesAnEmptyTable)
{
    LogCapture log;
    ClientContext *c = start(R"(not json "streamSdkSignKey":"sign-secret")");
    EXPECT_EQ(c->getConfigValue("streamSdkSignKey"), "");
    EXPECT_TRUE(log.contains("parse json erro:"));
    EXPECT_FALSE(log.contains("sign-secret"));
}

TEST_F(SettingsTable, ConfigServerUrlOverridesBusinessServerUrl)
{
    ClientContext *c = start(R"({"businessServerUrl":"http://old/","configServerUrl":"http://config/"})");
    EXPECT_EQ(c->getConfigValue("businessServerUrl"), "http://config/");
}

TEST_F(SettingsTable, SigningKeysStayOutOfTheLog)
{
    LogCapture log;
    start(R"({"appId":"a","streamSdkSignKey":"k1-secret","lianMaiStreamSdkSignKey":"k2-secret",
              "zegorecordsignkey":"k3-secret","trtcUserSig":"k4-secret","agoraDynamicKey":"k5-secret",
              "agoraRecordingKey":"k6-secret","stringCipherKey":"k7-secret","visible":"shown"})");
    EXPECT_TRUE(log.contains("ini: " + appFile("app.ini")));
    EXPECT_TRUE(log.contains("shown"));
    EXPECT_FALSE(log.contains("-secret"));
    EXPECT_EQ(context()->getConfigValue("trtcUserSig"), "k4-secret");
}

TEST_F(SettingsTable, UserConfigurationContributesOnlyTheThreeAddresses)
{
    ClientContext *c = start();
    service->userConfig = {{"businessServerUrl", "http://b/"}, {"reportServerUrl", "http://r/"},
                           {"uploadVideoServerUrl", "http://u/"}, {"other", "x"}};
    signIn();
    EXPECT_EQ(c->getConfigValue("businessServerUrl"), "http://b/");
    EXPECT_EQ(c->getConfigValue("reportServerUrl"), "http://r/");
    EXPECT_EQ(c->getConfigValue("uploadVideoServerUrl"), "http://u/");
    EXPECT_EQ(c->getConfigValue("other"), "");
}

TEST_F(SettingsTable, KeysOfTheLastUserReplyAreRemovedAtTheNextSignIn)
{
    ClientContext *c = start(R"({"onlyFirst":"from app.ini"})");
    service->userConfig = {{"businessServerUrl", "http://b/"}, {"onlyFirst", "reply"}};
    signIn(QStringLiteral("student"), QStringLiteral("u1"));
    EXPECT_EQ(c->getConfigValue("onlyFirst"), "from app.ini");
    service->userConfig = {{"businessServerUrl", "http://b2/"}};
    signIn(QStringLiteral("student"), QStringLiteral("u2"));
    EXPECT_EQ(c->getConfigValue("onlyFirst"), "");
    EXPECT_EQ(c->getConfigValue("businessServerUrl"), "http://b2/");
}

TEST_F(SettingsTable, UserReplyWithoutBusinessAddressRefusesTheSignIn)
{
    struct Case
    {
        const char *name;
        QHash<QString, QString> reply;
    };
    const Case cases[] = {
        {"empty reply", {}},
        {"no address", {{"reportServerUrl", "http://r/"}}},
        {"empty address", {{"businessServerUrl", ""}, {"reportServerUrl", "http://r/"}}},
    };
    ClientContext *c = start();
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        service->userConfig = item.reply;
        int userSet = 0;
        QObject::connect(c, &ClientContext::signal_currentUserSet, [&] { ++userSet; });
        c->setCurrentUser(userJson("u1", "student"));
        EXPECT_EQ(c->getCurrentUser(), nullptr);
        EXPECT_EQ(c->getClassController(), nullptr);
        EXPECT_TRUE(UserManager::instance()->getUserIds().isEmpty());
        EXPECT_EQ(userSet, 0);
        EXPECT_EQ(c->getConfigValue("reportServerUrl"), "");
        // The stored user stays for the next start.
        EXPECT_FALSE(c->getRuntimeValue("user").isEmpty());
        c->disconnect();
    }
}

TEST_F(SettingsTable, ClassConfigurationIsMergedAndRemovedByTheNextClass)
{
    ClientContext *c = start(R"({"language":"ch","keep":"k"})");
    signIn();
    enterWithConfig({{"language", "en"}, {"classKey", "v"}});
    EXPECT_EQ(c->getConfigValue("language"), "en");
    EXPECT_EQ(c->getConfigValue("classKey"), "v");

    c->clearCurentClass();
    enterWithConfig({{"other", "o"}}, QStringLiteral("c2"));
    EXPECT_EQ(c->getConfigValue("language"), "");
    EXPECT_EQ(c->getConfigValue("classKey"), "");
    EXPECT_EQ(c->getConfigValue("other"), "o");
    EXPECT_EQ(c->getConfigValue("keep"), "k");
}

TEST_F(SettingsTable, OtherThreadsReadWhileClassesReplaceTheirKeys)
{
    ClientContext *c = start(R"({"appId":"a","fromIni":"kept"})");
    signIn();
    std::atomic<bool> done {false};
    std::atomic<int> wrongReads {0};
    std::thread reader([&] {
        while (!done) {
            if (c->getConfigValue(QStringLiteral("fromIni")) != QLatin1String("kept"))
                ++wrongReads;
        }
    });
    for (int i = 0; i < 200; ++i) {
        QHash<QString, QString> config;
        for (int k = 0; k < 50; ++k)
            config.insert(QStringLiteral("k%1_%2").arg(i).arg(k), QStringLiteral("v"));
        c->clearCurentClass();
        enterWithConfig(config, QStringLiteral("c%1").arg(i));
    }
    done = true;
    reader.join();
    EXPECT_EQ(wrongReads, 0);
    EXPECT_EQ(c->getConfigValue(QStringLiteral("k199_0")), "v");
    EXPECT_EQ(c->getConfigValue(QStringLiteral("k198_0")), "");
}

TEST_F(SettingsTable, ClassRequestCarriesClassUserAndLanguage)
{
    start(R"({"appId":"app1","language":"en"})");
    signIn(QStringLiteral("teacher"), QStringLiteral("t9"), QStringLiteral("tk9"));
    enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t9"}});
    ASSERT_EQ(service->classRequests.size(), 1);
    const ClassRequest &request = service->classRequests.first();
    EXPECT_EQ(request.appId, "app1");
    EXPECT_EQ(request.classId, "c1");
    EXPECT_EQ(request.userId, "t9");
    EXPECT_EQ(request.userType, "teacher");
    EXPECT_EQ(request.language, "en");
    EXPECT_EQ(request.token, "tk9");
    EXPECT_EQ(request.classKind, "");
    EXPECT_EQ(request.teacherId, "t9");
    EXPECT_FALSE(request.largeClass);
}

TEST_F(SettingsTable, InstitutionAndExperienceLessonChooseTheRequestParameters)
{
    struct Case
    {
        const char *name;
        QJsonObject classObject;
        const char *appId;
        const char *classKind;
    };
    const Case cases[] = {
        {"light-weight class", {{"id", "c1"}, {"category", "smallClass"}, {"institutionId", 35}}, "35", "7"},
        {"experience lesson of an institution",
         {{"id", "c1"}, {"category", "SMALLCLASS"}, {"institutionId", 35}, {"lessonType", 2}},
         "35",
         "7"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        start();
        signIn();
        enterClass(item.classObject);
        ASSERT_EQ(service->classRequests.size(), 1);
        EXPECT_EQ(service->classRequests.first().appId, item.appId);
        EXPECT_EQ(service->classRequests.first().classKind, item.classKind);
        fresh();
    }
}

TEST_F(SettingsTable, ExperienceLessonWithoutInstitutionAsksForTheInnerInstitution)
{
    ClientContext *c = start();
    signIn();
    service->innerInstIds = QStringList{"0", "88", "99"};
    enterClass({{"id", "c1"}, {"category", "1vs1"}, {"lessonType", 2}});
    ASSERT_EQ(service->classRequests.size(), 1);
    EXPECT_EQ(service->classRequests.first().appId, "88");
    EXPECT_EQ(service->classRequests.first().classKind, "0");
    EXPECT_EQ(c->getConfigValue("innerInstId"), "88");
}

TEST_F(SettingsTable, LargeClassTakesItsLineReply)
{
    ClientContext *c = start();
    signIn();
    service->largeClassLines = R"({"new_pull_list":[{"url":"rtmp://a/{sid}","weight":1}],"lineKey":"L"})";
    enterClass({{"id", "c1"}, {"category", "largeClass"}});
    ASSERT_EQ(service->classRequests.size(), 1);
    EXPECT_TRUE(service->classRequests.first().largeClass);
    EXPECT_EQ(c->getConfigValue("lineKey"), "L");
    EXPECT_EQ(c->getConfigValue("new_pull_list"), "");
    EXPECT_EQ(c->getConfigValue("origiCloudParamStr"), service->largeClassLines);
    EXPECT_EQ(LargeClassLineManager::instance()->lines().lineUrls(), QStringList{"rtmp://a/{sid}"});
}

TEST_F(SettingsTable, EmptyClassReplyRefusesTheClassAndKeepsTheEarlierKeys)
{
    ClientContext *c = start();
    signIn();
    enterWithConfig({{"classKey", "first"}, {"imserverUrl", "ws://im"}});
    EXPECT_EQ(c->getConfigValue("imserverUrl"), "ws://im");
    c->clearCurentClass();

    service->classConfig = {};
    service->classRawReply = QStringLiteral("{\"status\":0}");
    int classSet = 0;
    QObject::connect(c, &ClientContext::signal_currentClassSet, [&] { ++classSet; });
    c->setCurrentClass(jsonText({{"id", "c2"}, {"category", "1vs1"}}));
    EXPECT_EQ(c->getCurrentClass(), nullptr);
    EXPECT_EQ(classSet, 0);
    EXPECT_EQ(c->getConfigValue("classKey"), "first");
    EXPECT_EQ(c->getConfigValue("imserverUrl"), "");
    EXPECT_EQ(c->getConfigValue("origiCloudParamStr"), "{\"status\":0}");
}

TEST_F(SettingsTable, ClassConfigIniOverridesAndIsRemovedWithTheClassKeys)
{
    ClientContext *c = start(R"({"streamService":"km","mediaPlayer":"Qt"})");
    writeAppFile("class_config.ini", R"({"  streamService ":"zego","-mediaPlayer":"vlc","trtcUserSig":"sig-secret"})");
    LogCapture log;
    signIn();
    enterWithConfig({{"classKey", "v"}});
    EXPECT_EQ(c->getConfigValue("streamService"), "zego");
    EXPECT_EQ(c->getConfigValue("mediaPlayer"), "Qt");
    EXPECT_TRUE(log.contains("ClientContext::loadLocalTestConfig: " + appFile("class_config.ini")));
    EXPECT_FALSE(log.contains("sig-secret"));

    // The next class removes what the file added before it is applied again.
    QFile::remove(appFile("class_config.ini"));
    c->clearCurentClass();
    enterWithConfig({{"classKey", "v"}}, QStringLiteral("c2"));
    EXPECT_EQ(c->getConfigValue("streamService"), "");
}

// The file's keys are trimmed before use, so a padded or switched-off signing key is still a
// signing key and its value must not reach the log.
TEST_F(SettingsTable, SigningKeysOfClassConfigIniStayOutOfTheLogHoweverWritten)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        const char *applied; // the value the table holds afterwards
    };
    const Case cases[] = {
        {"as named", R"({"visible":"shown","trtcUserSig":"sig-secret"})", "sig-secret"},
        {"padded", R"({"visible":"shown","  trtcUserSig ":"sig-secret"})", "sig-secret"},
        {"switched off", R"({"visible":"shown","-trtcUserSig":"sig-secret"})", ""},
        {"switched off and padded", R"({"visible":"shown"," - trtcUserSig ":"sig-secret"})", ""},
        {"unparsable", R"({"visible":"shown"," trtcUserSig":"sig-secret")", ""},
    };
    ClientContext *c = start();
    signIn();
    int n = 0;
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        writeAppFile("class_config.ini", item.file);
        LogCapture log;
        enterWithConfig({{"classKey", "v"}}, QStringLiteral("c%1").arg(++n));
        EXPECT_TRUE(log.contains("shown"));
        EXPECT_FALSE(log.contains("sig-secret"));
        EXPECT_EQ(c->getConfigValue("trtcUserSig"), item.applied);
        c->clearCurentClass();
    }
}

TEST_F(SettingsTable, UnparsableClassConfigIniAddsNothing)
{
    ClientContext *c = start();
    writeAppFile("class_config.ini", "{broken");
    signIn();
    enterWithConfig({{"classKey", "v"}});
    EXPECT_NE(c->getCurrentClass(), nullptr);
    EXPECT_EQ(c->getConfigValue("classKey"), "v");
}

TEST_F(SettingsTable, RecordServerListIsCompleted)
{
    struct Case
    {
        const char *name;
        QHash<QString, QString> reply;
        const char *expected;
    };
    const Case cases[] = {
        {"prepended", {{"recordServerUrl", "A"}, {"recordServerUrls", "B;C"}}, "A;B;C"},
        {"already listed", {{"recordServerUrl", "A"}, {"recordServerUrls", "B;A"}}, "B;A"},
        {"list absent", {{"recordServerUrl", "A"}}, "A"},
        {"list empty", {{"recordServerUrl", "A"}, {"recordServerUrls", ""}}, "A"},
        {"no server", {{"recordServerUrls", "B"}}, "B"},
    };
    ClientContext *c = start();
    signIn();
    int n = 0;
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        enterWithConfig(item.reply, QStringLiteral("c%1").arg(++n));
        EXPECT_EQ(c->getConfigValue("recordServerUrls"), item.expected);
        c->clearCurentClass();
    }
}

TEST_F(SettingsTable, StreamSdkOptionsAreSplitWithoutEmptyParts)
{
    ClientContext *c = start();
    signIn();
    enterWithConfig({{"streamSdkOptions", "a;;b;"}});
    EXPECT_EQ(c->getStreamSdkOptions(), QStringList({"a", "b"}));
    c->clearCurentClass();
    enterWithConfig({{"classKey", "v"}}, QStringLiteral("c2"));
    EXPECT_TRUE(c->getStreamSdkOptions().isEmpty());
}

TEST_F(SettingsTable, VideoMirrorModeFollowsTheSavedFlagOfTheRole)
{
    struct Case
    {
        const char *role;
        const char *savedKey;
        const char *expected;
    };
    const Case cases[] = {
        {"student", "setup_mirror_student_on", "1"},
        {"student", "setup_mirror_on", "0"},
        {"teacher", "setup_mirror_on", "1"},
        {"teacher", "setup_mirror_student_on", "0"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(std::string(item.role) + " " + item.savedKey);
        ClientContext *c = start();
        signIn(item.role);
        startLocalStore();
        StateLocalSaver::saveDataBindUser(item.savedKey, "true", true);
        enterWithConfig({{"classKey", "v"}});
        EXPECT_EQ(c->getConfigValue("videomirrormode"), item.expected);
        fresh();
    }
}

TEST_F(SettingsTable, TestStudentListFillsTheRosterOfAnInstitutionSmallClass)
{
    start();
    writeAppFile("studentlist.txt", R"({"studentIdbase":"1000","studentNames":"Ann;;Bob;"})");
    signIn();
    service->classConfig = {{"classKey", "v"}};
    enterClass({{"id", "c1"}, {"category", "smallClass"}, {"institutionId", 5}});
    EXPECT_EQ(UserManager::instance()->getStudentIds(), QStringList({"1000", "1001"}));
    ASSERT_NE(UserManager::instance()->getStudent("1001"), nullptr);
    EXPECT_EQ(UserManager::instance()->getStudent("1001")->getName(), "Bob");
}

TEST_F(SettingsTable, PerformanceLimitsAreReadAfterTheMerge)
{
    start();
    signIn();
    enterWithConfig({{"cpuWarningRate", "5"}, {"memoryWarningLevel1", "abc"}, {"memoryWarningLevel2", "4000"}});
    EXPECT_EQ(PerformanceCenter::instance()->cpuWarningRate(), 20);
    EXPECT_EQ(PerformanceCenter::instance()->memoryWarningLevel1(), 300);
    EXPECT_EQ(PerformanceCenter::instance()->memoryWarningLevel2(), 4000);
}

TEST_F(SettingsTable, WatermarkTextByKind)
{
    struct Case
    {
        const char *name;
        QString status, type, time;
        bool withUser;
        QString mobile;
        QString text;
        int seconds;
    };
    const Case cases[] = {
        {"switched off", "0", "1", "30", true, "", "", 60},
        {"fixed text", "1", "1", "30", false, "", "fixed", 30},
        {"name alone without mobile", "1", "2", "", true, "", "Name u1", 0},
        {"name and mobile", "1", "2", "10", true, "555", "Name u1 555", 10},
        {"id", "1", "3", "10", true, "", "u1", 10},
        {"name and id", "1", "4", "10", true, "", "Name u1 u1", 10},
        {"unknown kind", "1", "9", "10", true, "", "", 10},
        {"no user", "1", "3", "10", false, "", "", 10},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        ClientContext *c = start();
        if (item.withUser) {
            signIn();
            c->getCurrentUser()->setMobile(item.mobile);
        }
        c->setConfigValue("watermark_status", item.status);
        c->setConfigValue("watermark_type", item.type);
        c->setConfigValue("watermark_text", "fixed");
        c->setConfigValue("watermark_time", item.time);
        QString text = "stale";
        int seconds = -1;
        c->getWatermarkInfo(text, seconds);
        EXPECT_EQ(text, item.text);
        EXPECT_EQ(seconds, item.seconds);
        fresh();
    }
}

TEST_F(SettingsTable, WhiteboardServerSelection)
{
    ClientContext *c = start(R"({"newVirovovu":"TRUE","newVirovovuServerUrl":"new","virovovuServerUrl":"old","ossBucketName":"b"})");
    QString url, bucket;
    EXPECT_TRUE(c->getVirovovuServer(url, bucket));
    EXPECT_EQ(url, "new");
    EXPECT_EQ(bucket, "b");
    c->setConfigValue("newVirovovu", "1");
    EXPECT_FALSE(c->getVirovovuServer(url, bucket));
    EXPECT_EQ(url, "old");
    EXPECT_FALSE(c->isNewVirovovu());
}

TEST_F(SettingsTable, InnerInstitutionIdIsAskedOnceAndKept)
{
    ClientContext *c = start();
    EXPECT_EQ(c->getInnerInstId(), "");
    EXPECT_EQ(service->innerInstIdRequests, 0);
    signIn();
    service->innerInstIds = QStringList{"0", "0"};
    EXPECT_EQ(c->getInnerInstId(), "0");
    EXPECT_EQ(c->getInnerInstId(), "0");
    EXPECT_EQ(service->innerInstIdRequests, 1);
}

// An empty id names no institution: it is passed over like "0", and a list of nothing else is
// kept as "0", so the service is not asked at every call.
TEST_F(SettingsTable, InnerInstitutionIdSkipsEmptyIds)
{
    const struct {
        QStringList ids;
        const char *expected;
    } cases[] = {{{"", "7"}, "7"}, {{"", "0"}, "0"}, {{""}, "0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ids.join(QLatin1Char(',')).toStdString());
        ClientContext *client = start();
        signIn();
        service->innerInstIds = c.ids;
        EXPECT_EQ(client->getInnerInstId(), c.expected);
        EXPECT_EQ(client->getInnerInstId(), c.expected);
        EXPECT_EQ(service->innerInstIdRequests, 1);
        fresh();
    }
}

TEST_F(SettingsTable, LocalizeUrlInsertsTheLanguageBeforeTheRoute)
{
    ClientContext *c = start(R"({"language":"ch"})");
    const QString url = "http://h/app/#/home";
    EXPECT_EQ(c->localizeUrl(url), url);
    c->setConfigValue("enableLanguageSwitch", "true");
    EXPECT_EQ(c->localizeUrl(url), "http://h/app/zh/#/home");
    ASSERT_TRUE(c->setLanguage("en"));
    EXPECT_EQ(c->localizeUrl(url), "http://h/app/en/#/home");
    EXPECT_EQ(c->localizeUrl("http://h/app/"), "http://h/app/");
}

} // namespace

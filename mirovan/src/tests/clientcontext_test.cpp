// The process-wide client context: life cycle, current user and class, controllers and plug-in
// contexts, class modes, language, server time and the small accessors.
#include "ContextFixture.h"
#include "LogCapture.h"

#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/largeclasslinemanager/LargeClassLineManager.h"
#include "adapter/streamcontext/StreamGlobals.h"
#include "controller/classcontroller/AssistantClassController.h"
#include "controller/classcontroller/StudentClassController.h"
#include "controller/classcontroller/TeacherClassController.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "model/serialization/serializationCenter.h"
#include "modules/reward/ClassReward.h"
#include "plugins/LightWeightPluginContext.h"
#include "plugins/PluginContext.h"
#include "plugins/QMTPluginContext.h"
#include "report/ReportContext.h"

#include <functional>

using namespace contexttest;

namespace {

class ClientContextTest : public ContextFixture
{
};

// Counts the emissions of one signal and keeps the first argument of each.
class SignalRecorder
{
public:
    template <typename Sender, typename... Args>
    SignalRecorder(Sender *sender, void (Sender::*signal)(Args...))
    {
        m_connection = QObject::connect(sender, signal, [this](Args... args) {
            QVariantList values{QVariant::fromValue(args)...};
            m_first.append(values.isEmpty() ? QVariant() : values.first());
        });
    }
    ~SignalRecorder() { QObject::disconnect(m_connection); }
    int count() const { return m_first.size(); }
    QVariant firstArgument(int emission = 0) const { return m_first.value(emission); }

private:
    QMetaObject::Connection m_connection;
    QVariantList m_first;
};

TEST_F(ClientContextTest, InitializeTwiceKeepsTheFirstInstance)
{
    EXPECT_EQ(ClientContext::instance(), nullptr);
    ClientContext *first = start();
    EXPECT_TRUE(ClientContext::initialize());
    EXPECT_EQ(ClientContext::instance(), first);
    EXPECT_EQ(first->getClassMode(), 1);
    EXPECT_EQ(first->getJoinState(), 0);
    EXPECT_EQ(first->getCurrentUser(), nullptr);
    EXPECT_EQ(first->getCurrentClass(), nullptr);
    EXPECT_NE(first->getRunTimeState(), nullptr);
    EXPECT_NE(DefaultImSession::instance(), nullptr);
    EXPECT_NE(LargeClassLineManager::instance(), nullptr);
    EXPECT_EQ(ClientContext::getClientVersion(), getClientVersion());
}

// A start without its settings is no start: asking again says so, or, once the settings are
// there, finishes it on the instance already published. Its end leaves the stored local data be.
TEST_F(ClientContextTest, AStartWithoutSettingsFailsUntilTheSettingsAreThere)
{
    EXPECT_FALSE(ClientContext::initialize());
    ClientContext *published = ClientContext::instance();
    ASSERT_NE(published, nullptr);
    const QString localData = published->getLocalDataPath();
    ASSERT_TRUE(qortest::writeFile(localData, "stored"));
    EXPECT_FALSE(ClientContext::initialize());
    ClientContext::uninitialize();
    EXPECT_TRUE(QFile::exists(localData));

    EXPECT_FALSE(ClientContext::initialize());
    published = ClientContext::instance();
    writeAppFile(QStringLiteral("app.ini"), R"({"appId":"app1"})");
    EXPECT_TRUE(ClientContext::initialize());
    EXPECT_EQ(ClientContext::instance(), published);
    EXPECT_EQ(published->getConfigValue(QStringLiteral("appId")), "app1");
    EXPECT_EQ(published->getAppId(), "app1");
    EXPECT_NE(DefaultImSession::instance(), nullptr);
}

TEST_F(ClientContextTest, UninitializeEndsTheInstanceOnce)
{
    EXPECT_EQ(ClientContext::getClientVersion(), "1.6.4");
    start();
    LogCapture log;
    ClientContext::uninitialize();
    EXPECT_EQ(ClientContext::instance(), nullptr);
    EXPECT_TRUE(log.contains("client context uninitialized"));
    ClientContext::uninitialize();
    EXPECT_EQ(ClientContext::instance(), nullptr);
}

TEST_F(ClientContextTest, SignInCreatesTheControllerOfTheRole)
{
    struct Case
    {
        const char *type;
        bool teacher, student, assistant;
    };
    const Case cases[] = {
        {"teacher", true, false, false},
        {"student", false, true, false},
        {"assistant", false, false, true},
        {"parent", false, false, false},
        {"Teacher", false, false, false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.type);
        ClientContext *c = start();
        SignalRecorder userSet(c, &ClientContext::signal_currentUserSet);
        SignalRecorder login(NotificationCenter::instance(), &NotificationCenter::signal_userLogin);
        signIn(item.type, QStringLiteral("u7"));
        ClassController *controller = c->getClassController();
        EXPECT_EQ(dynamic_cast<TeacherClassController *>(controller) != nullptr, item.teacher);
        EXPECT_EQ(dynamic_cast<AssistantClassController *>(controller) != nullptr, item.assistant);
        EXPECT_EQ(dynamic_cast<StudentClassController *>(controller) != nullptr, item.student || item.assistant);
        EXPECT_EQ(userSet.count(), 1);
        ASSERT_EQ(login.count(), 1);
        EXPECT_EQ(login.firstArgument().toString(), "u7");
        EXPECT_EQ(getMediaUserId(), "u7");
        EXPECT_EQ(serializationCenter::instance()->currentUserIsTeacher(), item.teacher);
        EXPECT_EQ(UserManager::instance()->getCurrentUser(), c->getCurrentUser());
        EXPECT_EQ(c->getRuntimeValue("user"), userJson("u7", item.type));
        fresh();
    }
}

TEST_F(ClientContextTest, SignInLogLeavesOutTokenAndPassword)
{
    start();
    LogCapture log;
    context()->setCurrentUser(jsonText({{"id", "u1"}, {"type", "student"}, {"token", "tok-secret"},
                                        {"password", "pw-secret"}}));
    EXPECT_TRUE(log.contains("ClientContext::setCurrentUser:"));
    EXPECT_FALSE(log.contains("-secret"));
}

// User and class texts come from the launch URL, the start page and the server: a text written
// over several lines, or a huge one, still makes one bounded log line.
TEST_F(ClientContextTest, UserAndClassTextsStayOnOneBoundedLogLine)
{
    ClientContext *c = start();
    const QString avatar(20000, QLatin1Char('a'));
    const auto indented = [](const QJsonObject &object) {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
    };
    LogCapture log;
    c->setCurrentClass(indented({{"id", "c1"}, {"category", "1"}, {"note", avatar}}));
    const QString user = indented({{"id", "u1"}, {"type", "student"}, {"avatar", avatar}});
    c->setCurrentUser(user);
    c->updateCurrentUserInfo(user);
    for (const char *label : {"error:ClientContext::setCurrentClass:user info is empty:",
                              "ClientContext::setCurrentUser:", "ClientContext::changeCurrentUser:"}) {
        SCOPED_TRACE(label);
        const QStringList lines = log.messagesWith(QString::fromLatin1(label));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().contains(R"({\n    ")")) << lines.first().left(200).toStdString();
        EXPECT_LT(lines.first().size(), avatar.size());
        EXPECT_FALSE(std::any_of(lines.first().begin(), lines.first().end(),
                                 [](QChar ch) { return ch.unicode() < 0x20; }));
    }
}

TEST_F(ClientContextTest, UserCannotChangeWhileAClassIsCurrent)
{
    ClientContext *c = start();
    signIn(QStringLiteral("student"), QStringLiteral("u1"));
    enterClass({{"id", "c1"}, {"category", "1vs1"}});
    LogCapture log;
    c->setCurrentUser(userJson("u2", "teacher"));
    c->updateCurrentUserInfo(userJson("u3", "teacher"));
    EXPECT_EQ(c->getCurrentUser()->getId(), "u1");
    EXPECT_EQ(log.text().count("-- current classroom not exit"), 2);
    c->setCurrentUser(QString());
    EXPECT_NE(c->getCurrentUser(), nullptr);
}

TEST_F(ClientContextTest, EmptyUserTextSignsOut)
{
    ClientContext *c = start();
    signIn();
    LogCapture log;
    c->setCurrentUser(QString());
    EXPECT_EQ(c->getCurrentUser(), nullptr);
    EXPECT_TRUE(UserManager::instance()->getUserIds().isEmpty());
    EXPECT_EQ(c->getRuntimeValue("user"), "");
    EXPECT_TRUE(log.contains("-- remove old current user"));
    EXPECT_TRUE(log.contains("GroupManager::reset"));
}

TEST_F(ClientContextTest, UpdateCurrentUserInfoKeepsControllerAndSendsNoSignal)
{
    ClientContext *c = start();
    signIn(QStringLiteral("teacher"), QStringLiteral("u1"));
    ClassController *controller = c->getClassController();
    SignalRecorder userSet(c, &ClientContext::signal_currentUserSet);
    const int requests = service->userConfigRequests;
    c->updateCurrentUserInfo(jsonText({{"id", "u1"}, {"type", "teacher"}, {"name", "New Name"}}));
    EXPECT_EQ(c->getCurrentUser()->getName(), "New Name");
    EXPECT_EQ(c->getClassController(), controller);
    EXPECT_EQ(userSet.count(), 0);
    EXPECT_EQ(service->userConfigRequests, requests);
    EXPECT_TRUE(QFile::exists(c->getLocalDataPath()));

    LogCapture log;
    c->updateCurrentUserInfo(QString());
    EXPECT_TRUE(log.contains("-- updateCurrentUserInfo userJson is empty"));
    EXPECT_NE(c->getCurrentUser(), nullptr);
}

TEST_F(ClientContextTest, ClassBecomesCurrentWithRewardControllerAndPluginContext)
{
    ClientContext *c = start(R"({"appId":"app1"})");
    signIn(QStringLiteral("teacher"));
    SignalRecorder classSet(c, &ClientContext::signal_currentClassSet);
    enterClass({{"id", "c9"}, {"category", "1vsN"}, {"institutionId", 12}});
    ClassEntry *entry = c->getCurrentClass();
    EXPECT_EQ(classSet.count(), 1);
    EXPECT_EQ(c->getClassMode(), 2);
    EXPECT_EQ(c->getInstitutionId(), 12);
    EXPECT_EQ(c->getRunTimeState()->classUniqueId(), "c9_12");
    ASSERT_NE(c->getClassReward(), nullptr);
    EXPECT_EQ(c->getClassReward()->classMode(), 2);
    EXPECT_EQ(c->getClassController()->classEntry(), entry);
    EXPECT_TRUE(c->canEnterClassRoom());

    // Leaving the room keeps the controller, the reward controller and the plug-in context.
    c->clearCurentClass();
    EXPECT_EQ(c->getCurrentClass(), nullptr);
    EXPECT_EQ(c->getClassController()->classEntry(), nullptr);
    EXPECT_NE(c->getClassReward(), nullptr);
    EXPECT_NE(c->getPluginContext(), nullptr);
    EXPECT_FALSE(c->canEnterClassRoom());
}

TEST_F(ClientContextTest, PluginContextFollowsTheClassKind)
{
    struct Case
    {
        const char *name;
        QJsonObject classObject;
        const char *log;
        std::function<bool(PluginContext *)> isKind;
    };
    const Case cases[] = {
        {"interactive lesson", {{"id", "c1"}, {"category", "QMT"}, {"institutionId", 3}},
         "ClientContext::setCurrentClass:create QMTPluginContext",
         [](PluginContext *p) { return dynamic_cast<QMTPluginContext *>(p) != nullptr; }},
        {"light-weight class", {{"id", "c1"}, {"category", "1vs1"}, {"institutionId", 3}},
         "ClientContext::setCurrentClass:create LightWeightPluginContext",
         [](PluginContext *p) { return dynamic_cast<LightWeightPluginContext *>(p) != nullptr; }},
        {"plain class", {{"id", "c1"}, {"category", "1vs1"}},
         "ClientContext::setCurrentClass:create PluginContext",
         [](PluginContext *p) {
             return p && !dynamic_cast<QMTPluginContext *>(p) && !dynamic_cast<LightWeightPluginContext *>(p);
         }},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        start();
        signIn();
        LogCapture log;
        enterClass(item.classObject);
        EXPECT_TRUE(item.isKind(context()->getPluginContext()));
        EXPECT_TRUE(log.contains(item.log));
        fresh();
    }
}

TEST_F(ClientContextTest, UserWithoutControllerStillGetsThePluginContext)
{
    ClientContext *c = start();
    signIn(QStringLiteral("parent"));
    EXPECT_EQ(c->getClassController(), nullptr);
    enterClass({{"id", "c1"}, {"category", "1vs1"}});
    EXPECT_NE(c->getPluginContext(), nullptr);
    EXPECT_TRUE(c->canEnterClassRoom());
}

TEST_F(ClientContextTest, ClassOfCategoryOneBringsItsOwnStudent)
{
    ClientContext *c = start();
    service->largeClassLines = QStringLiteral("{\"lineKey\":\"L\"}");
    enterClass({{"id", "c1"}, {"category", "1"}, {"userID", "s5"}, {"userName", "Sam"}});
    ASSERT_NE(c->getCurrentUser(), nullptr);
    EXPECT_EQ(c->getCurrentUser()->getId(), "s5");
    EXPECT_EQ(c->getCurrentUser()->getName(), "Sam");
    EXPECT_EQ(c->getCurrentUser()->getType(), "student");
    EXPECT_EQ(c->getCurrentUser()->getClientType(), "windows");
    EXPECT_EQ(getMediaUserId(), "s5");
    EXPECT_EQ(c->getClassMode(), 3);
}

TEST_F(ClientContextTest, ClassOfCategoryOneWithoutUserIsRefused)
{
    ClientContext *c = start();
    LogCapture log;
    c->setCurrentClass(jsonText({{"id", "c1"}, {"category", "1"}}));
    EXPECT_EQ(c->getCurrentClass(), nullptr);
    EXPECT_TRUE(log.contains("error:ClientContext::setCurrentClass:user info is empty:"));
}

TEST_F(ClientContextTest, ClassWithoutUserIsRefused)
{
    ClientContext *c = start();
    SignalRecorder classSet(c, &ClientContext::signal_currentClassSet);
    c->setCurrentClass(jsonText({{"id", "c1"}, {"category", "1vs1"}}));
    EXPECT_EQ(c->getCurrentClass(), nullptr);
    EXPECT_EQ(classSet.count(), 0);
}

TEST_F(ClientContextTest, CommandLessonOfAUserWithoutTokenUsesTheStudentController)
{
    ClientContext *c = start();
    signIn(QStringLiteral("teacher"), QStringLiteral("u1"), QString());
    enterClass({{"id", "c1"}, {"category", "1vs1"}, {"command", "X1"}, {"institutionId", 4}, {"status", 0}});
    EXPECT_TRUE(c->getCurrentClass()->isCommandLesson());
    EXPECT_EQ(c->getCurrentClass()->getStatus(), 1);
    EXPECT_NE(dynamic_cast<StudentClassController *>(c->getClassController()), nullptr);
}

TEST_F(ClientContextTest, RejoinRefreshesTheConfigurationOrDropsTheClass)
{
    ClientContext *c = start();
    signIn();
    enterClass({{"id", "c1"}, {"category", "1vs1"}, {"lessonType", 2}});
    service->innerInstIds = QStringList{"77"};
    service->classConfig = {{"rejoined", "yes"}};
    EXPECT_TRUE(c->reJoinCurrentClassRoom());
    EXPECT_EQ(c->getConfigValue("innerInstId"), "77");
    EXPECT_EQ(c->getConfigValue("rejoined"), "yes");
    service->classConfig = {};
    EXPECT_FALSE(c->reJoinCurrentClassRoom());
    EXPECT_EQ(c->getCurrentClass(), nullptr);
    EXPECT_FALSE(c->reJoinCurrentClassRoom());
}

TEST_F(ClientContextTest, ClassModeAndSeatCountByCategory)
{
    struct Case
    {
        const char *category;
        int mode;
        int seats;
    };
    const Case cases[] = {
        {"1vsN", 2, 6},       {"3", 2, 6},         {"smallClass", 4, 32}, {"7", 4, 32},
        {"largeClass", 3, 0}, {"1", 3, 0},         {"2", 3, 0},           {"QMT", 1000, 0},
        {"largeGroupClass", 4, 7}, {"9", 4, 7},    {"1vs1", 1, 1},        {"qmt", 1, 1},
        {"", 1, 1},
    };
    ClientContext *c = start();
    for (const Case &item : cases) {
        SCOPED_TRACE(item.category);
        c->setConfigValue("smallClassMode", "partial");
        c->setClassMode(item.category);
        EXPECT_EQ(c->getClassMode(), item.mode);
        EXPECT_EQ(getMaxSeatCount(), item.seats);
        // Only the small class rewrites the sub-mode.
        const bool small = item.category == QLatin1String("smallClass") || item.category == QLatin1String("7");
        EXPECT_EQ(c->getConfigValue("smallClassMode"), small ? "all" : "partial");
    }
}

TEST_F(ClientContextTest, SmallClassModeOfALargeGroupClass)
{
    ClientContext *c = start(R"({"smallClassMode":"super","smallClassMaxStudent":"40"})");
    signIn();
    enterClass({{"id", "c1"}, {"category", "largeGroupClass"}});
    // The seat count is taken with the sub-mode in force before the rewrite.
    EXPECT_EQ(getMaxSeatCount(), 40);
    EXPECT_EQ(c->getSmallClassMode(), "largeGroupClass");
    EXPECT_EQ(c->getConfigValue("smallClassMode"), "largeGroupClass");
    EXPECT_EQ(c->getSmallClassMaxStudent(), 40);
}

TEST_F(ClientContextTest, SmallClassModeIsEmptyOutsideSmallClasses)
{
    ClientContext *c = start(R"({"smallClassMode":"super"})");
    signIn();
    enterClass({{"id", "c1"}, {"category", "smallClass"}});
    EXPECT_EQ(c->getSmallClassMode(), "super");
    c->clearCurentClass();
    enterClass({{"id", "c2"}, {"category", "1vs1"}});
    EXPECT_EQ(c->getSmallClassMode(), "");
}

TEST_F(ClientContextTest, SmallClassStudentLimit)
{
    struct Case
    {
        const char *mode;
        const char *limit; // null: absent
        int expected;
    };
    const Case cases[] = {
        {"super", "0", 32},          {"super", "50", 50},           {"super", nullptr, 32},
        {"largeGroupClass", nullptr, 200}, {"largeGroupClass", "300", 300}, {"largeGroupClass", "x", 200},
        {"all", "50", 32},           {"", "50", 32},                {"super", "-5", 32},
    };
    ClientContext *c = start();
    for (const Case &item : cases) {
        SCOPED_TRACE(std::string(item.mode) + "/" + (item.limit ? item.limit : "absent"));
        c->setConfigValue("smallClassMode", item.mode);
        c->setConfigValue("smallClassMaxStudent", item.limit ? QString::fromLatin1(item.limit) : QString());
        EXPECT_EQ(c->getSmallClassMaxStudent(), item.expected);
    }
}

TEST_F(ClientContextTest, ProfileStudentLimitWinsInEveryMode)
{
    writeAppFile("profile.ini", kProfileJson);
    ClientContext *c = start();
    EXPECT_EQ(c->getSmallClassMaxStudent(), 32); // no class: the "default" section has no limit
    signIn();
    enterClass({{"id", "c1"}, {"category", "1vsN"}});
    for (const char *mode : {"super", "largeGroupClass", "all"}) {
        SCOPED_TRACE(mode);
        c->setConfigValue("smallClassMode", mode);
        EXPECT_EQ(c->getSmallClassMaxStudent(), 12);
    }
}

TEST_F(ClientContextTest, LanguageResolutionAndSwitch)
{
    ClientContext *c = start(R"({"language":"en"})");
    EXPECT_EQ(c->getCurrentLanguage(), "");
    EXPECT_EQ(c->getLanguage(), "en");
    EXPECT_EQ(c->getCurrentLanguage(), "en");

    SignalRecorder changed(c, &ClientContext::signal_languageChanged);
    EXPECT_TRUE(c->setLanguage("CH"));
    EXPECT_EQ(c->getRuntimeValue("language"), "ch");
    EXPECT_EQ(c->getLanguage(), "ch");
    EXPECT_TRUE(c->setLanguage("ch"));
    EXPECT_FALSE(c->setLanguage("fr"));
    EXPECT_EQ(c->getRuntimeValue("language"), "ch");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.firstArgument().toString(), "ch");

    c->setConfigValue("language", "");
    c->setRuntimeValue("language", "");
    EXPECT_EQ(c->getLanguage(), "ch");
}

TEST_F(ClientContextTest, ClientTypePrefersTheLocalValue)
{
    ClientContext *c = start(R"({"clienttype":"student"})");
    EXPECT_EQ(c->getClientType(), "student");
    c->setRuntimeValue("clienttype", "teacher");
    EXPECT_EQ(c->getClientType(), "teacher");
}

TEST_F(ClientContextTest, ServerTimeFollowsTheOffset)
{
    ClientContext *c = start();
    LogCapture log;
    c->updateServerTime(QDateTime::currentDateTime().addSecs(90));
    const qint64 ahead = QDateTime::currentDateTime().secsTo(c->getServerTime());
    EXPECT_GE(ahead, 89);
    EXPECT_LE(ahead, 91);
    EXPECT_TRUE(log.contains("ClientContext::updateServerTime:time span:"));
    c->updateServerTime(QDateTime());
    EXPECT_GE(QDateTime::currentDateTime().secsTo(c->getServerTime()), 89);
}

TEST_F(ClientContextTest, FileBase64IsCachedOnlyForReadableFiles)
{
    ClientContext *c = start();
    const QString path = appFile("picture.bin");
    EXPECT_EQ(c->getFileBase64(path), "");
    EXPECT_EQ(c->getFileBase64(""), "");
    writeAppFile("picture.bin", "ab?");
    EXPECT_EQ(c->getFileBase64(path), "YWI/");
    writeAppFile("picture.bin", "changed");
    EXPECT_EQ(c->getFileBase64(path), "YWI/");
}

TEST_F(ClientContextTest, TeacherPresenceIsAnnouncedToStudentsOnce)
{
    ClientContext *c = start();
    signIn(QStringLiteral("student"));
    NotificationCenter *center = NotificationCenter::instance();
    SignalRecorder join(center, &NotificationCenter::signal_TeacherJoin);
    SignalRecorder leave(center, &NotificationCenter::signal_TeacherLeave);
    SignalRecorder offline(center, &NotificationCenter::signal_TeacherOffLine);
    c->setTeacherOnlineState(true, "");
    c->setTeacherOnlineState(true, "");
    EXPECT_EQ(join.count(), 1);
    EXPECT_TRUE(c->isTeacherOnline());
    c->setTeacherOnlineState(false, "logout");
    c->setTeacherOnlineState(true, "");
    c->setTeacherOnlineState(false, "offline");
    c->setTeacherOnlineState(true, "");
    c->setTeacherOnlineState(false, "");
    EXPECT_EQ(join.count(), 3);
    EXPECT_EQ(leave.count(), 1);
    EXPECT_EQ(offline.count(), 1);
    EXPECT_FALSE(c->isTeacherOnline());
}

TEST_F(ClientContextTest, TeacherClientKeepsThePresenceQuietly)
{
    ClientContext *c = start();
    signIn(QStringLiteral("teacher"));
    SignalRecorder join(NotificationCenter::instance(), &NotificationCenter::signal_TeacherJoin);
    c->setTeacherOnlineState(true, "");
    EXPECT_EQ(join.count(), 0);
    EXPECT_TRUE(c->isTeacherOnline());
}

TEST_F(ClientContextTest, SmallAccessors)
{
    ClientContext *c = start();
    c->setStreamService("zego");
    EXPECT_EQ(c->getStreamService(), "zego");
    EXPECT_EQ(ReportContext::instance()->streamService(), "zego");
    EXPECT_EQ(c->getSupportedStreamServices(), "zego;agora;rtc;km;trtc");

    c->setUsign("sig", false);
    EXPECT_EQ(c->getUsign(), "sig");
    EXPECT_EQ(c->getRuntimeValue("usign"), "");
    c->setUsign("sig2", true);
    EXPECT_EQ(c->getRuntimeValue("usign"), "sig2");

    EXPECT_EQ(c->getDeviceTestData(), "");
    signIn();
    c->setInstitutionId(8);
    EXPECT_EQ(c->getDeviceTestData(), "device-test-8");
}

TEST_F(ClientContextTest, CanEnterClassRoomNeedsAppIdUserAndClass)
{
    ClientContext *c = start(R"({"appId":""})");
    signIn();
    enterClass({{"id", "c1"}, {"category", "1vs1"}});
    EXPECT_FALSE(c->canEnterClassRoom());
    c->setAppId("app");
    EXPECT_TRUE(c->canEnterClassRoom());
}

} // namespace

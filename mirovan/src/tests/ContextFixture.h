#pragma once
// A client context in a private application and data folder, with a scripted business
// service that records what it was asked.
#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "model/UserManager.h"
#include "model/serialization/StateLocalSaver.h"
#include "model/serialization/serializationCenter.h"
#include "utils/utility/Utility.h"

#include "tests/KeepLocal.h"

#include "TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace contexttest {

// One profile for every test of the process: the profile is read once per run, so tests that
// need it must agree on its content. Its "test" values sit under "1vsN" only, so that they
// count for one-to-many classes and leave every other lookup at its default.
inline const char kProfileJson[] = R"({
    "default": {"ui": {"preview": {"aspectRatio": "16:9"}, "virovovu": {"layout": "vertical"}},
                "control": {"help": "", "reward": "disabled"},
                "number": 12, "flag": true, "list": ["a", "b"], "": {"x": "empty-name"}},
    "smallClass": {"ui": {"virovovu": {"layout": "horizontal"}}, "control": {"reward": ""}},
    "1vsN": {"test": {"maxstudentnumber": 12}},
    "global": {"ui": {"onlybackground": "true"}}
})";

struct ClassRequest
{
    QString appId, classId, userId, userType, language, token, classKind, teacherId;
    bool largeClass = false;
};

class ScriptedService : public BusinessService
{
public:
    QHash<QString, QString> userConfig;
    QHash<QString, QString> classConfig;
    QString classRawReply;
    QString largeClassLines;
    QStringList innerInstIds;
    bool refreshTokens = true;
    int virtualDeviceVersion = 0;
    QStringList virtualDeviceNames;
    QString deviceTestData; // when null, a text named after the institution

    int userConfigRequests = 0;
    int innerInstIdRequests = 0;
    QList<ClassRequest> classRequests;

    ResultStatus login(const LoginInfo &, int) override { return {1, {}}; }
    bool updateToken(QString &token) override
    {
        if (!refreshTokens)
            return false;
        token = QStringLiteral("fresh-") + token;
        return true;
    }
    QHash<QString, QString> getUserConfigParams(const QString &, const QString &, const QString &, const QString &,
                                                const QString &) override
    {
        ++userConfigRequests;
        return userConfig;
    }
    QHash<QString, QString> getClassConfigParams(const QString &appId, const QString &classId, const QString &userId,
                                                 const QString &userType, const QString &language,
                                                 const QString &token, const QString &classKind,
                                                 const QString &teacherId, QString &rawReply) override
    {
        classRequests.append({appId, classId, userId, userType, language, token, classKind, teacherId, false});
        rawReply = classRawReply;
        return classConfig;
    }
    QString getLargeClassLines(const QString &appId, const QString &classId, const QString &userId,
                               const QString &userType, const QString &language, const QString &token,
                               const QString &classKind, const QString &teacherId) override
    {
        classRequests.append({appId, classId, userId, userType, language, token, classKind, teacherId, true});
        return largeClassLines;
    }
    QStringList requestInnerInstId(const QString &, int) override
    {
        ++innerInstIdRequests;
        return innerInstIds;
    }
    QStringList getVirtualDeviceNames(int &version, const QString &) override
    {
        version = std::max(version, virtualDeviceVersion);
        return virtualDeviceNames;
    }
    QString getDeviceTestData(const QString &, const QString &, const QString &, const QString &, const QString &,
                              const QString &institutionId) override
    {
        return deviceTestData.isNull() ? QStringLiteral("device-test-") + institutionId : deviceTestData;
    }
};

inline QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QString userJson(const QString &id, const QString &type, const QString &token = QStringLiteral("tok"))
{
    return jsonText({{"id", id}, {"name", "Name " + id}, {"type", type}, {"token", token}, {"password", "pw"}});
}

class ContextFixture : public ::testing::Test
{
protected:
    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<qortest::ScopedEnvironment> appDirVariable;
    std::unique_ptr<qortest::ScopedEnvironment> dataDirVariable;
    ScriptedService *service = nullptr; // owned by the context

    QString appDir() const { return temp->filePath(QStringLiteral("app")); }
    QString dataDir() const { return temp->filePath(QStringLiteral("data")); }
    QString appFile(const QString &name) const { return appDir() + QLatin1Char('/') + name; }

    void SetUp() override
    {
        temp = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(temp->isValid());
        QDir().mkpath(appDir());
        QDir().mkpath(dataDir());
        appDirVariable = std::make_unique<qortest::ScopedEnvironment>("QOR_APP_DIR", appDir().toUtf8());
        dataDirVariable = std::make_unique<qortest::ScopedEnvironment>("XDG_DATA_HOME", dataDir().toUtf8());
        UserManager::instance()->clear();
    }

    void TearDown() override
    {
        ClientContext::uninitialize();
        UserManager::instance()->clear();
        stopLocalStore();
        dataDirVariable.reset();
        appDirVariable.reset();
    }

    // The local store in this test's data folder with the saver following the signed-in user:
    // returns once a signed-in user's values and a current class's values are loaded.
    void startLocalStore()
    {
        serializationCenter::instance()->init();
        StateLocalSaver *saver = SafeSingletonEx<StateLocalSaver>::createInstance();
        saver->init();
        if (ClientContext::instance() && ClientContext::instance()->getCurrentUser())
            waitForUserValues();
        if (ClientContext::instance() && ClientContext::instance()->getCurrentClass()) {
            // Values saved before the class load ends would be replaced by what it loads.
            bool loaded = false;
            QObject receiver;
            QObject::connect(saver, &StateLocalSaver::signal_classSaveDataReadFinished, &receiver,
                             [&loaded] { loaded = true; });
            saver->initClassSaveData();
            ASSERT_TRUE(qortest::waitUntil([&] { return loaded; }));
        }
    }

    static void waitForUserValues()
    {
        ASSERT_TRUE(qortest::waitUntil([] { return StateLocalSaver::isUserDataReady(); }));
    }

    static void stopLocalStore()
    {
        if (StateLocalSaver *saver = SafeSingletonEx<StateLocalSaver>::instance())
            saver->uninit();
        SafeSingletonEx<StateLocalSaver>::destroyInstance();
        serializationCenter::instance()->uninit();
        serializationCenter::instance()->stopThread();
        // The center is one for the process: the next test must not find this one's class and
        // documents still open in it.
        serializationCenter::instance()->resetClassCommonData();
        serializationCenter::instance()->resetDocInfo();
    }

    // Ends this context and starts over in new folders, for a table of cases in one test.
    void fresh()
    {
        TearDown();
        SetUp();
    }

    void writeAppFile(const QString &name, const QByteArray &bytes)
    {
        ASSERT_TRUE(qortest::writeFile(appFile(name), bytes));
    }

    // Initialises the context from the given app.ini and puts the scripted service in place.
    ClientContext *start(const QByteArray &appIni = R"({"appId":"app1"})")
    {
        writeAppFile(QStringLiteral("app.ini"), withLocalPosts(appIni));
        EXPECT_TRUE(ClientContext::initialize());
        ClientContext *context = ClientContext::instance();
        keepAnalyticsLocal(context);
        keepReportsLocal(context);
        auto scripted = std::make_unique<ScriptedService>();
        service = scripted.get();
        service->userConfig = {{QStringLiteral("businessServerUrl"), refusedUrl()}};
        service->classConfig = {{QStringLiteral("classKey"), QStringLiteral("1")}};
        service->classRawReply = QStringLiteral("{\"classKey\":\"1\"}");
        context->replaceBusinessService(std::move(scripted));
        return context;
    }

    ClientContext *context() const { return ClientContext::instance(); }

    void signIn(const QString &type = QStringLiteral("student"), const QString &id = QStringLiteral("u1"),
                const QString &token = QStringLiteral("tok"))
    {
        context()->setCurrentUser(userJson(id, type, token));
        ASSERT_NE(context()->getCurrentUser(), nullptr);
    }

    void enterClass(const QJsonObject &classObject)
    {
        context()->setCurrentClass(jsonText(classObject));
        ASSERT_NE(context()->getCurrentClass(), nullptr);
    }
};

} // namespace contexttest

// Class-mode profile lookups: qualification by the current class mode and the "default"
// fallback.
#include "ContextFixture.h"
#include "LogCapture.h"

#include "Profile.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

using namespace contexttest;

namespace {

class ProfileLookup : public ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        writeAppFile("profile.ini", kProfileJson);
    }

    void enterClassOf(const char *category)
    {
        start();
        service->largeClassLines = QStringLiteral("{\"lineKey\":\"L\"}");
        signIn();
        enterClass({{"id", "c1"}, {"category", category}});
    }
};

TEST_F(ProfileLookup, WithoutContextKeysAreLookedUpUnderDefault)
{
    EXPECT_EQ(Profile::getValue("ui.preview.aspectRatio", "4:3"), "16:9");
    EXPECT_EQ(Profile::getValue("ui.virovovu.layout", "none"), "vertical");
}

TEST_F(ProfileLookup, ValuesByClassMode)
{
    struct Case
    {
        const char *category;
        const char *key;
        const char *fallback;
        const char *expected;
    };
    const Case cases[] = {
        {"largeClass", "ui.preview.aspectRatio", "4:3", "16:9"},
        {"smallClass", "ui.virovovu.layout", "x", "horizontal"},
        {"1vsN", "ui.virovovu.layout", "x", "vertical"},
        // An empty text in the mode's section counts as absent.
        {"smallClass", "control.reward", "enabled", "disabled"},
        // A prefix in other capitals is kept; the case-sensitive lookup misses and falls back.
        {"1vsN", "SMALLCLASS.ui.virovovu.layout", "x", "vertical"},
        {"1vs1", "default.ui.virovovu.alignment", "right", "right"},
        {"1vs1", "default.control.help", "enabled", "enabled"},
        // Through the fallback an absent leaf of an existing section is an empty text.
        {"1vs1", "ui.virovovu.alignment", "right", ""},
        {"1vs1", "missing.path", "dflt", "dflt"},
        {"1vs1", "number", "0", "12"},
        {"1vs1", "flag", "false", "true"},
        {"1vs1", "list", "dflt", ""},
        {"1vs1", "default..x", "dflt", "empty-name"},
        {"1vs1", "global.ui.onlybackground", "", "true"},
        {"1vs1", "global.ui.welcomeIcon", "builtin", ""},
        {"1vs1", "global.missing.welcomeIcon", "builtin", "builtin"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(std::string(item.category) + " " + item.key);
        enterClassOf(item.category);
        EXPECT_EQ(Profile::getValue(item.key, item.fallback), item.expected);
        fresh();
        writeAppFile("profile.ini", kProfileJson);
    }
}

TEST_F(ProfileLookup, ListsByClassMode)
{
    struct Case
    {
        const char *category;
        const char *key;
        QStringList expected;
    };
    const Case cases[] = {
        {"1vs1", "list", {"a", "b"}},
        {"1vs1", "default.list", {"a", "b"}},
        {"1vs1", "number", {}},
        {"1vs1", "ui", {}},
        {"1vs1", "missing.list", {}},
        {"smallClass", "ui.virovovu.layout", {}},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(std::string(item.category) + " " + item.key);
        enterClassOf(item.category);
        EXPECT_EQ(Profile::getList(item.key), item.expected);
        fresh();
        writeAppFile("profile.ini", kProfileJson);
    }
}

// The profile is loaded once per process: these tests run again in a fresh process of this
// program, each with its own file.
class ProfileFile : public ContextFixture
{
protected:
    static constexpr const char *kFreshMark = "QOR_PROFILE_TEST_FRESH";

    // True in the parent, which only checks the fresh process's result.
    static bool rerunInFreshProcess()
    {
        if (qEnvironmentVariableIsSet(kFreshMark))
            return false;
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kFreshMark), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
        }
        const QByteArray output = child.readAll();
        EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                    output.contains("[  PASSED  ] 1 test."))
            << output.right(4000).constData();
        return true;
    }

    void enterClassOf(const char *category)
    {
        start();
        service->largeClassLines = QStringLiteral("{\"lineKey\":\"L\"}");
        signIn();
        enterClass({{"id", "c1"}, {"category", category}});
    }
};

TEST_F(ProfileFile, ReadUntilItParsesThenNeverAgain)
{
    if (rerunInFreshProcess())
        return;
    EXPECT_EQ(Profile::getValue("ui.x", "dflt"), "dflt");
    EXPECT_TRUE(Profile::getList("ui.list").isEmpty());
    writeAppFile("profile.ini", R"({"default": {"ui": {"x": "1")");
    EXPECT_EQ(Profile::getValue("ui.x", "dflt"), "dflt");
    writeAppFile("profile.ini", R"({"default": {"ui": {"x": "1", "list": [2, true, "c"]}}})");
    EXPECT_EQ(Profile::getValue("ui.x", "dflt"), "1");
    EXPECT_EQ(Profile::getList("ui.list"), (QStringList{"2", "true", "c"}));
    writeAppFile("profile.ini", R"({"default": {"ui": {"x": "2"}}})");
    EXPECT_EQ(Profile::getValue("ui.x", "dflt"), "1");
}

TEST_F(ProfileFile, FileNamedByTheProfileSetting)
{
    if (rerunInFreshProcess())
        return;
    writeAppFile("profile.ini", R"({"default": {"ui": {"x": "from profile.ini"}}})");
    writeAppFile("custom.json", R"({"default": {"ui": {"x": "from custom.json"}}})");
    start(R"({"profile": "custom.json"})");
    EXPECT_EQ(Profile::getValue("ui.x", "dflt"), "from custom.json");
}

TEST_F(ProfileFile, NameLeavingTheApplicationFolderIsRefused)
{
    if (rerunInFreshProcess())
        return;
    writeAppFile("profile.ini", R"({"default": {"ui": {"x": "from profile.ini"}}})");
    writeAppFile("../outside.json", R"({"default": {"ui": {"x": "from outside"}}})");
    LogCapture log;
    start(R"({"profile": "../outside.json"})");
    EXPECT_EQ(Profile::getValue("ui.x", "dflt"), "from profile.ini");
    EXPECT_TRUE(log.contains("Profile::load: profile name leaves the application folder")) << log.text().toStdString();
}

TEST_F(ProfileFile, ListsFallBackToDefaultByClassMode)
{
    if (rerunInFreshProcess())
        return;
    const QByteArray profile = R"({
        "default": {"ui": {"controlBar": {"buttons": ["a", "b"]}, "virovovu": {"buttons": ["pen"]}}},
        "smallClass": {"ui": {"controlBar": {"buttons": ["c"]}, "virovovu": {"buttons": []}}},
        "1vsN": {"ui": {"controlBar": {"buttons": "no list"}}},
        "QMT": {"ui": "flat"}
    })";
    struct Case
    {
        const char *category;
        const char *key;
        QStringList expected;
    };
    const Case cases[] = {
        {"smallClass", "ui.controlBar.buttons", {"c"}},
        // An empty list counts as absent.
        {"smallClass", "ui.virovovu.buttons", {"pen"}},
        {"1vsN", "ui.controlBar.buttons", {"a", "b"}},
        // A text on the way gives an empty list, then the fallback.
        {"QMT", "ui.controlBar.buttons", {"a", "b"}},
        {"largeClass", "ui.virovovu.buttons", {"pen"}},
        // A key under "default" is returned as found, empty or not.
        {"smallClass", "default.ui.missing", {}},
        // A prefix in other capitals is kept, misses, and falls back under "default.".
        {"1vs1", "SMALLCLASS.ui.controlBar.buttons", {"a", "b"}},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(std::string(item.category) + " " + item.key);
        writeAppFile("profile.ini", profile);
        enterClassOf(item.category);
        EXPECT_EQ(Profile::getList(item.key), item.expected);
        fresh();
    }
}

} // namespace

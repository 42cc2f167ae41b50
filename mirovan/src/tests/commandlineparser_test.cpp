// The launch URL: start modes, accepted schemes, query items and their decoding, failures,
// and that the signature and credentials stay out of the log.
#include "ClientContext.h"
#include "CommandLineParser.h"
#include "adapter/business/BusinessService.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/utility/Utility.h"
#include "tests/KeepLocal.h"

#include "LogCapture.h"
#include "RenamedRun.h"
#include "TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Answers like a business server: a configuration for a user or class with an id, nothing otherwise.
class ScriptedBusinessService : public BusinessService
{
public:
    ResultStatus login(const LoginInfo &, int) override { return {}; }
    bool updateToken(QString &) override { return false; }
    QHash<QString, QString> getUserConfigParams(const QString &, const QString &userId, const QString &,
                                                const QString &, const QString &) override
    {
        // The id alone decides the answer: an empty one gives an empty table, the scripted form of
        // a server that knows no such user, while "u1" from kUserJson gives one entry.
        if (userId.isEmpty())
            return {};
        // The URL points at the local machine, so code that did use it would not reach a real
        // server.
        return {{QStringLiteral("businessServerUrl"), QStringLiteral("http://127.0.0.1:9/")}};
    }
    QHash<QString, QString> getClassConfigParams(const QString &, const QString &classId, const QString &,
                                                 const QString &, const QString &, const QString &,
                                                 const QString &, const QString &, QString &rawReply) override
    {
        if (classId.isEmpty())
            return {};
        // The reply goes back twice, as raw text through the out parameter and as the returned
        // table, and both must state the same pair. For an empty class id rawReply stays as the
        // caller passed it.
        rawReply = QStringLiteral("{\"classKey\":\"1\"}");
        return {{QStringLiteral("classKey"), QStringLiteral("1")}};
    }
    QString getLargeClassLines(const QString &, const QString &, const QString &, const QString &, const QString &,
                               const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QStringList requestInnerInstId(const QString &, int) override { return {}; }
    QStringList getVirtualDeviceNames(int &, const QString &) override { return {}; }
    QString getDeviceTestData(const QString &, const QString &, const QString &, const QString &, const QString &,
                              const QString &) override
    {
        return {};
    }
};

// The token and password are unusual texts on purpose: a search of the log for them cannot hit an
// unrelated message by chance.
const char kUserJson[] = R"({"id":"u1","name":"Ann","type":"student","token":"tok-secret-1","password":"pw-secret-2"})";
const char kClassJson[] = R"({"id":"c1","roomid":"r1","category":"1vs1","teacher_id":"t1"})";

// Base64 can contain "+", "/" and "=", which have meanings of their own in a query.
// Percent-encoding turns them into "%2B", "%2F" and "%3D". The result is plain ASCII, so
// fromLatin1 loses nothing.
QString encodedItem(const QString &json)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(base64EncodeText(json)));
}

} // namespace

// Runs each test against a client whose directories all lie in one temporary directory. SetUp
// points the environment there, startContext then writes app.ini and creates the global
// ClientContext, and parse feeds it a command line. The parser's effects are read back from that
// context, so a test that needs several settings must uninitialize it between rounds.
class CommandLineParserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs. It then finds
        // m_savedEnv empty and changes no variable.
        ASSERT_TRUE(m_root.isValid());
        // startContext writes app.ini into this same "app" directory, so the two paths have to
        // stay equal.
        setEnv("QOR_APP_DIR", m_root.filePath("app"));
        setEnv("QOR_RUNTIME_DIR", m_root.filePath("run"));
        setEnv("XDG_DATA_HOME", m_root.filePath("data"));
        setEnv("XDG_CONFIG_HOME", m_root.filePath("config"));
        setEnv("XDG_CACHE_HOME", m_root.filePath("cache"));
    }

    void TearDown() override
    {
        // The context ends while the variables still name the temporary directory, so nothing it
        // does on the way out can land in the real user directories. Tests that uninitialize in
        // their own loop reach this as a repeated call.
        ClientContext::uninitialize();
        for (auto it = m_savedEnv.cbegin(); it != m_savedEnv.cend(); ++it) {
            // A null value marks a variable that was not set before the test. It has to be
            // removed, because setting it to an empty text would leave it defined for the tests
            // that follow.
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }

    // A context whose app.ini holds the start mode, the scheme setting and the app id "demo".
    ClientContext *startContext(const QString &startMode, const QString &scheme = QString())
    {
        // The file holds JSON in spite of its ending, and the arguments are put between the quotes
        // unescaped, so they must not contain quotes or backslashes. The two-argument form of arg
        // fills both places in one pass.
        const QString ini = QStringLiteral(R"({"appId":"demo","startMode":"%1","scheme":"%2",)"
                                           R"("evniornment":"test","filelevel":"1"})")
                                .arg(startMode, scheme);
        EXPECT_TRUE(qortest::writeFile(QDir(m_root.filePath("app")).filePath("app.ini"),
                                       contexttest::withLocalPosts(ini.toUtf8())));
        // The ASSERT macros need a function that returns void, so failures here are recorded with
        // EXPECT and execution goes on. Callers therefore check the returned pointer with
        // ASSERT_NE before they use it.
        EXPECT_TRUE(ClientContext::initialize());
        ClientContext *context = ClientContext::instance();
        // The scripted service goes in after initialization and before the first parse, so that a
        // user or class from a URL meets its answers and not those of a server.
        if (context)
            context->replaceBusinessService(std::make_unique<ScriptedBusinessService>());
        return context;
    }

    // Each call builds a new parser, so whatever a second call still sees of the first was kept in
    // the context.
    bool parse(const QStringList &arguments) { return CommandLineParser().parse(arguments); }
    // The first element takes the place of the program path; the launch URL is the second one.
    bool parseUrl(const QString &url) { return parse({QStringLiteral("/opt/client/prog"), url}); }

private:
    void setEnv(const char *name, const QString &value)
    {
        // Only the value found at the first call is saved. Without this check, setting a name
        // twice would save the test's own value and restore that one at the end.
        if (!m_savedEnv.contains(name))
            m_savedEnv.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, value.toUtf8());
    }

    QTemporaryDir m_root;
    QHash<QByteArray, QByteArray> m_savedEnv;
};

TEST_F(CommandLineParserTest, StartModeOtherThanWebFailsWhateverTheCommandLine)
{
    // "Web" is in the list to show that the mode is compared with its capitals: it fails just like
    // an unknown mode or an empty one.
    for (const QString mode : {"isolated", "", "Web", "classroom"}) {
        SCOPED_TRACE(mode.toStdString());
        ClientContext *context = startContext(mode);
        ASSERT_NE(context, nullptr);
        EXPECT_FALSE(parse({QStringLiteral("prog")}));
        // This URL would be accepted in web mode. That it fails and the app id stays "demo" shows
        // that the mode is checked before anything of the URL is stored.
        EXPECT_FALSE(parseUrl(QStringLiteral("nbcr://x/?app=7")));
        EXPECT_EQ(context->getConfigValue("startMode"), mode);
        EXPECT_EQ(context->getAppId(), "demo");
        ClientContext::uninitialize();
    }
}

TEST_F(CommandLineParserTest, WebModeWithoutLaunchUrlSwitchesToIsolated)
{
    // The list has no second element at all, which counts as success and changes the mode. An
    // empty second element is a failure instead, see OnlyTheSecondArgumentIsRead.
    ClientContext *context = startContext("web");
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(parse({QStringLiteral("/opt/client/prog")}));
    EXPECT_EQ(context->getConfigValue("startMode"), "isolated");
}

// One round of expectSchemes: the "scheme" entry for app.ini, the launch URL, and whether parse
// should return true for them.
struct SchemeCase
{
    QString schemeSetting;
    QString url;
    bool accepted;
};

class CommandLineParserSchemeTest : public CommandLineParserTest
{
protected:
    // Every URL in the tables must carry "app=7", because the app id is the probe: an accepted URL
    // turns "demo" into "7", a rejected one leaves "demo". The start mode has to stay "web" in
    // both cases, since a URL was given.
    void expectSchemes(const std::vector<SchemeCase> &cases)
    {
        for (const SchemeCase &c : cases) {
            SCOPED_TRACE((c.schemeSetting + " " + c.url).toStdString());
            ClientContext *context = startContext("web", c.schemeSetting);
            ASSERT_NE(context, nullptr);
            EXPECT_EQ(parseUrl(c.url), c.accepted);
            EXPECT_EQ(context->getAppId(), c.accepted ? "7" : "demo");
            EXPECT_EQ(context->getConfigValue("startMode"), "web");
            ClientContext::uninitialize();
        }
    }
};

TEST_F(CommandLineParserSchemeTest, NbcrOrTheSchemeSettingInAnyCase)
{
    // The forms with and without a host give the same result, so the scheme decides and not the
    // rest of the URL.
    expectSchemes({
        {"", "nbcr://host/?app=7", true},
        {"", "NBCR://host/?app=7", true},
        {"", "NbCr:?app=7", true},
        {"lumi", "lumi://host/?app=7", true},
        {"lumi", "LUMI://host/?app=7", true},
        // The setting is compared as stored, so capitals in it never match.
        {"Lumi", "Lumi://host/?app=7", false},
        {"", "lumi://host/?app=7", false},
        {"", "https://host/?app=7", false},
        // An empty setting matches only a text without a scheme.
        {"", "?app=7", true},
        {"lumi", "?app=7", false},
    });
}

TEST_F(CommandLineParserSchemeTest, ExecutableNameInAnyCase)
{
    const QString app = getApplicationName();
    // A URL scheme may hold letters, digits, "+", "-" and "." and starts with a letter, so a test
    // program with an underscore in its name has no usable scheme. The test then runs under a
    // plain name, and that run makes the checks below.
    if (!applicationNameIsScheme(app)) {
        runCurrentTestUnderName(QStringLiteral("lumivoclient"));
        return;
    }
    // The second case shows that a scheme setting does not switch the program name off. The third
    // adds one letter to the name, so a match on the beginning alone would be noticed.
    expectSchemes({
        {"", app + "://host/?app=7", true},
        {"lumi", app.toUpper() + "://host/?app=7", true},
        {"lumi", app + "x://host/?app=7", false},
    });
}

TEST_F(CommandLineParserTest, OnlyTheSecondArgumentIsRead)
{
    ClientContext *context = startContext("web");
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(parse({"prog", "nbcr://x/?app=first", "nbcr://x/?app=second"}));
    EXPECT_EQ(context->getAppId(), "first");
    // A valid URL in third place does not make up for an empty second argument. The id from the
    // first call stays, because the failed parse stores nothing.
    EXPECT_FALSE(parse({"prog", "", "nbcr://x/?app=second"}));
    EXPECT_EQ(context->getAppId(), "first");
}

TEST_F(CommandLineParserTest, UrlWithoutQuerySetsNothing)
{
    ClientContext *context = startContext("web");
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(parseUrl("nbcr://host/path"));
    EXPECT_EQ(context->getAppId(), "demo");
    EXPECT_EQ(context->getCurrentUser(), nullptr);
    EXPECT_EQ(context->getCurrentClass(), nullptr);
    EXPECT_EQ(context->getConfigValue("startMode"), "web");
}

TEST_F(CommandLineParserTest, AppItemTurnsSingleQuotesAndIgnoresTwoSingleQuotes)
{
    struct Case
    {
        QString query;
        QString appId;
    };
    // Each single quote becomes a double quote, so 'x'y turns into "x"y with the quotes kept. Two
    // single quotes alone count as no value and leave "demo" in place, whereas an empty value or a
    // bare key does overwrite it with an empty text.
    const Case cases[] = {
        {"app=''", "demo"},
        {"app=", ""},
        {"app", ""},
        {"app='x'y", "\"x\"y"},
        {"other=1", "demo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        ClientContext *context = startContext("web");
        ASSERT_NE(context, nullptr);
        EXPECT_TRUE(parseUrl("nbcr://x/?" + c.query));
        EXPECT_EQ(context->getAppId(), c.appId);
        ClientContext::uninitialize();
    }
}

TEST_F(CommandLineParserTest, SignatureIsKeptAndSavedButNeverLogged)
{
    ClientContext *context = startContext("web");
    ASSERT_NE(context, nullptr);
    LogCapture log;
    // The signature gets the same quote treatment as the app id, so the stored text includes a
    // double quote at each end.
    EXPECT_TRUE(parseUrl("nbcr://x/?app=1&usign='sig-secret-0'"));
    EXPECT_EQ(context->getUsign(), "\"sig-secret-0\"");
    EXPECT_EQ(context->getRuntimeValue("usign"), "\"sig-secret-0\"");
    // The label has to be present, otherwise the next check would also pass if no line about the
    // signature had been logged.
    EXPECT_TRUE(log.text().contains("--usign:"));
    EXPECT_FALSE(log.text().contains("sig-secret-0")) << log.text().toStdString();
}

TEST_F(CommandLineParserTest, EncodedUserAndClassAreDecodedAndBecomeCurrent)
{
    // Base64 as it is and percent-encoded Base64 both decode to the same text.
    const QString variants[] = {
        "nbcr://x/?app=5&encodedata=1&user=" + encodedItem(kUserJson) + "&class=" + encodedItem(kClassJson),
        "nbcr://x/?app=5&encodedata=1&user=" + base64EncodeText(kUserJson) + "&class=" + base64EncodeText(kClassJson),
    };
    for (const QString &url : variants) {
        SCOPED_TRACE(url.toStdString());
        ClientContext *context = startContext("web");
        ASSERT_NE(context, nullptr);
        LogCapture log;
        EXPECT_TRUE(parseUrl(url));
        ASSERT_NE(context->getCurrentUser(), nullptr);
        EXPECT_EQ(context->getCurrentUser()->getId(), "u1");
        EXPECT_EQ(context->getCurrentUser()->getToken(), "tok-secret-1");
        ASSERT_NE(context->getCurrentClass(), nullptr);
        EXPECT_EQ(context->getCurrentClass()->getId(), "c1");
        EXPECT_EQ(context->getAppId(), "5");
        EXPECT_EQ(context->getConfigValue("startMode"), "web");
        // Both labels must appear, so the checks for the token and the password below test lines
        // that were really written.
        EXPECT_TRUE(log.text().contains("--user:")) << log.text().toStdString();
        EXPECT_TRUE(log.text().contains("--class:"));
        EXPECT_FALSE(log.text().contains("tok-secret-1")) << log.text().toStdString();
        EXPECT_FALSE(log.text().contains("pw-secret-2")) << log.text().toStdString();
        ClientContext::uninitialize();
    }
}

TEST_F(CommandLineParserTest, UserAndClassArePlainJsonUnlessEncodedataIsOne)
{
    ClientContext *context = startContext("web");
    ASSERT_NE(context, nullptr);
    // The value "true" is not "1", so both items are read as they stand. Decoding them as Base64
    // would spoil the JSON.
    EXPECT_TRUE(parseUrl(QStringLiteral("nbcr://x/?encodedata=true&user=%1&class=%2").arg(kUserJson, kClassJson)));
    ASSERT_NE(context->getCurrentUser(), nullptr);
    EXPECT_EQ(context->getCurrentUser()->getName(), "Ann");
    ASSERT_NE(context->getCurrentClass(), nullptr);
    EXPECT_EQ(context->getCurrentClass()->getId(), "c1");
}

TEST_F(CommandLineParserTest, UserThatDoesNotParseEndsParsingBeforeTheClass)
{
    const QString badUsers[] = {
        "not json",
        "",                          // an empty value
        base64EncodeText(kUserJson), // encoded, but "encodedata" missing
        R"({"name":"no id","type":"student"})",
    };
    for (const QString &user : badUsers) {
        SCOPED_TRACE(user.toStdString());
        ClientContext *context = startContext("web");
        ASSERT_NE(context, nullptr);
        LogCapture log;
        // The class item is valid in each round. That no class becomes current therefore shows
        // that parsing stopped at the user.
        EXPECT_FALSE(parseUrl("nbcr://x/?app=3&user=" + user + "&class=" + kClassJson));
        EXPECT_EQ(context->getCurrentUser(), nullptr);
        EXPECT_EQ(context->getCurrentClass(), nullptr);
        EXPECT_EQ(context->getAppId(), "3"); // what was stored before the failing item stays
        EXPECT_TRUE(log.text().contains("ParseCommandLineFromWeb: user info parse error"));
        ClientContext::uninitialize();
    }
}

TEST_F(CommandLineParserTest, ClassThatDoesNotParseFailsButKeepsTheUser)
{
    ClientContext *context = startContext("web");
    ASSERT_NE(context, nullptr);
    LogCapture log;
    // "[1,2]" decodes properly and is valid JSON, but it is an array and not an object. The user
    // comes first and is already current by then, so a false result does not mean that the context
    // is unchanged.
    EXPECT_FALSE(parseUrl("nbcr://x/?encodedata=1&user=" + encodedItem(kUserJson) + "&class=" + encodedItem("[1,2]")));
    ASSERT_NE(context->getCurrentUser(), nullptr);
    EXPECT_EQ(context->getCurrentUser()->getId(), "u1");
    EXPECT_EQ(context->getCurrentClass(), nullptr);
    EXPECT_TRUE(log.text().contains("ParseCommandLineFromWeb: class info parse error"));
}

TEST_F(CommandLineParserTest, SchemeMismatchIsLoggedAndStoresNothing)
{
    ClientContext *context = startContext("web");
    ASSERT_NE(context, nullptr);
    LogCapture log;
    // Each item here would be usable under an accepted scheme. The defaults checked below show
    // that the scheme is tested before the first item is stored.
    EXPECT_FALSE(parseUrl("other://x/?app=9&usign=s&encodedata=1&user=" + encodedItem(kUserJson)));
    EXPECT_TRUE(log.text().contains("--parseCommandLineFromWeb nbcr fail"));
    EXPECT_TRUE(log.text().contains("--parseCommandLineFromWeb scheme:other"));
    EXPECT_EQ(context->getAppId(), "demo");
    EXPECT_EQ(context->getUsign(), "");
    EXPECT_EQ(context->getCurrentUser(), nullptr);
}

TEST_F(CommandLineParserTest, TextsOfTheLaunchUrlAreLoggedOnOneBoundedLine)
{
    // Indented JSON has real line feeds after its braces and commas, which gives the decoded items
    // something that could split a log line.
    const auto indented = [](const char *json) {
        return QString::fromUtf8(QJsonDocument::fromJson(json).toJson(QJsonDocument::Indented));
    };
    // With 20000 letters the name alone is about ten times the limit of 2048 checked below, so the
    // test fails unless the logged text is cut.
    const QString longClass = QStringLiteral(R"({"id":"c1","roomid":"r1","category":"1vs1","name":"%1"})")
                                  .arg(QString(20000, QLatin1Char('x')));
    // A class becomes current only for a current user.
    const QString withUser = "nbcr://x/?encodedata=1&user=" + encodedItem(kUserJson) + "&class=";
    struct Case
    {
        QString label;
        QString url;
        QString logged; // a part of the logged line
    };
    // The expected parts hold a backslash and an "n" as two characters: a line feed must show up
    // escaped. The last case has no query and puts the line feed into the argument itself, which
    // is logged under its own label.
    const Case cases[] = {
        {"--user:", "nbcr://x/?encodedata=1&user=" + encodedItem(indented(kUserJson)), "{\\n"},
        {"--class:", withUser + encodedItem(indented(kClassJson)), "{\\n"},
        {"--class:", withUser + encodedItem(longClass), "xxxx"},
        {"CommandLineFromWeb arg:", "nbcr://x/line\nbreak", "line\\nbreak"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.left(80).toStdString());
        ASSERT_NE(startContext("web"), nullptr);
        LogCapture log;
        EXPECT_TRUE(parseUrl(c.url));
        const QStringList lines = log.messagesWith(c.label);
        ASSERT_EQ(lines.size(), 1) << log.text().toStdString();
        const QString &line = lines.first();
        EXPECT_TRUE(line.contains(c.logged)) << line.left(200).toStdString();
        EXPECT_LT(line.size(), 2048);
        // Characters below 0x20 are control characters, line feed and carriage return among them.
        // With none left, a text from the URL cannot start a line that looks like a separate
        // message.
        for (const QChar ch : line)
            ASSERT_GE(ch.unicode(), 0x20) << line.left(200).toStdString();
        ClientContext::uninitialize();
    }
}

// No fixture is needed, as maskedUrlText is called without a parser object or a context.
TEST(CommandLineParserMasking, SignatureUserAndCredentialItemsAreLeftOutOfTheLoggedUrl)
{
    struct Case
    {
        QString text;
        QString masked;
    };
    // Masked items keep their key and lose their value, and "Token" shows that capitals do not
    // matter. The class item keeps its JSON, but a token inside it becomes "***". The fragment,
    // and texts without a query, come through unchanged.
    const Case cases[] = {
        {"nbcr://x/?app=1&usign=abc&user=ZZZ&class=c", "nbcr://x/?app=1&usign=&user=&class=c"},
        {"nbcr://x/?Token=t&password=p&x=1", "nbcr://x/?Token=&password=&x=1"},
        {R"(nbcr://x/?class={"id":"c1","token":"t9"}#f)", R"(nbcr://x/?class={"id":"c1","token":"***"}#f)"},
        {"nbcr://x/path", "nbcr://x/path"},
        {"--some-switch", "--some-switch"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommandLineParser::maskedUrlText(c.text), c.masked) << c.text.toStdString();
}

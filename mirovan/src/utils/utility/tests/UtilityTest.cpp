#include "utils/utility/Utility.h"

#include "ClientContext.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebPage>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Texts that break naive escaping: every ASCII control character, quotes, backslashes, the two
// JavaScript line separators, non-ASCII and astral characters.
QStringList trickyTexts()
{
    QString controls;
    for (ushort u = 1; u < 0x20; ++u)
        controls += QChar(u);
    return {
        QString(),
        QStringLiteral("plain"),
        controls + QChar(0x7f),
        QStringLiteral("line\nbreak\r\nand\rcr"),
        QStringLiteral("it's \"quoted\" \\ back\\slash \\n not a newline"),
        QStringLiteral("sep") + QChar(0x2028) + QStringLiteral("ara") + QChar(0x2029) + QStringLiteral("tors"),
        QStringLiteral("</script><!-- 上课 café 😀 / //"),
        QStringLiteral("\\"),
        QStringLiteral("trailing backslash\\"),
    };
}

QString evaluateScript(QWebPage &page, const QString &source)
{
    return page.mainFrame()->evaluateJavaScript(source).toString();
}

} // namespace

TEST(Utility, DocTypeFollowsEndingThenScheme)
{
    const struct {
        const char *name;
        DocType::Type type;
    } cases[] = {
        {"lesson.MP4", DocType::Video},
        {"https://cdn.example.org/a/b.mp4", DocType::Video},
        {"song.Mp3", DocType::Audio},
        {"https://img.lumivo.example/page/7", DocType::ImageHostPage},
        {"https://other.example.org/pic.jpg", DocType::H5Courseware},
        {"HTTP://other.example.org/index.html", DocType::H5Courseware},
        {"C:\\docs\\photo.PNG", DocType::Image},
        {"/home/u/photo.jpg", DocType::Image},
        {"deck.pptx", DocType::PowerPoint},
        {"deck.ppt", DocType::PowerPoint},
        {"3.blank", DocType::Whiteboard},
        {"notes.txt", DocType::None},
        {"", DocType::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DocType::fromFileName(QString::fromUtf8(c.name)), c.type) << c.name;
}

TEST(Utility, EscapeJsonStringKeepsSlashRuleAndNonAscii)
{
    EXPECT_EQ(escapeJsonString(QStringLiteral("a/b")), QStringLiteral("a\\/b"));
    EXPECT_EQ(escapeJsonString(QStringLiteral("é")), QStringLiteral("é"));
    EXPECT_EQ(escapeJsonString(QStringLiteral("\b\t\n\f\r\"\\")), QStringLiteral("\\b\\t\\n\\f\\r\\\"\\\\"));
    EXPECT_EQ(escapeJsonString(QString(QChar(1))), QStringLiteral("\\u0001"));
}

TEST(Utility, EscapeJsonStringGivesValidJsonForEveryText)
{
    for (const QString &text : trickyTexts()) {
        QJsonParseError error;
        const QJsonDocument doc =
            QJsonDocument::fromJson(QStringLiteral("[\"%1\"]").arg(escapeJsonString(text)).toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
        EXPECT_EQ(doc.array().at(0).toString(), text) << text.toStdString();
    }
}

TEST(Utility, EscapedTextsAreValidJavaScriptStrings)
{
    QWebPage page;
    QStringList texts = trickyTexts();
    texts << QString(QChar(0xd800)) + QStringLiteral("lone surrogate");
    for (const QString &text : texts) {
        const QString escaped = escapeScriptText(text);
        EXPECT_EQ(evaluateScript(page, QStringLiteral("'%1'").arg(escaped)), text) << text.toStdString();
        EXPECT_EQ(evaluateScript(page, QStringLiteral("\"%1\"").arg(escaped)), text) << text.toStdString();
        // JSON text placed straight into a script.
        EXPECT_EQ(evaluateScript(page, QStringLiteral("[\"%1\"][0]").arg(escapeJsonString(text))), text)
            << text.toStdString();
    }
}

TEST(Utility, CleanTextForScriptReplacesInOrder)
{
    QString text = QStringLiteral("a\nb\\c\td");
    cleanTextForScript(text);
    EXPECT_EQ(text, QStringLiteral("a     b\\\\cd"));
}

TEST(Utility, BuildApiCommandJsonHasTheFixedBlanks)
{
    EXPECT_EQ(buildApiCommandJson(QStringLiteral("doc.open"), QStringLiteral("{\"page\":2}"), QStringLiteral("%1.0")),
              QStringLiteral("{\"api\":\"doc.open\", \"command\": {\"page\":2}, \"version\": \"%1.0\"}"));
}

TEST(Utility, EncodingsOfUtf8Text)
{
    EXPECT_EQ(md5Hex(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_TRUE(base64EncodeText(QString()).isNull());
    EXPECT_EQ(base64EncodeText(QStringLiteral("课")), QStringLiteral("6K++"));
    EXPECT_EQ(base64DecodeText(QStringLiteral("6K++")), QStringLiteral("课"));
    EXPECT_TRUE(base64DecodeText(QString()).isNull());
    EXPECT_EQ(percentEncodeText(QStringLiteral("a b~c-d._/é")), QStringLiteral("a%20b~c-d._%2F%C3%A9"));
    EXPECT_EQ(percentDecodeText(QStringLiteral("a%20b%2f%C3%A9")), QStringLiteral("a b/é"));
    // Only "%" with two hexadecimal digits is decoded.
    EXPECT_EQ(percentDecodeText(QStringLiteral("100% %zz %4")), QStringLiteral("100% %zz %4"));
    EXPECT_EQ(fromUtf8Text(nullptr), QString());
    EXPECT_EQ(fromUtf8Text("\xe8\xaf\xbe"), QStringLiteral("课"));
    EXPECT_EQ(fromUtf8Bytes("abcdef", 3), QStringLiteral("abc"));
    EXPECT_EQ(fromUtf8Bytes(nullptr, 3), QString());
}

TEST(Utility, TimeTexts)
{
    const QDateTime a = QDateTime::currentDateTime();
    EXPECT_EQ(msecsBetween(a, a.addMSecs(1500)), 1500);
    EXPECT_EQ(msecsBetween(a.addMSecs(1500), a), -1500);
    // 30 days are 2592000000 ms: more than 32 bits hold, so the result wraps.
    EXPECT_EQ(msecsBetween(a, a.addDays(30)), -1702967296);

    EXPECT_EQ(monthNumberText(QStringLiteral("Jan")), QStringLiteral("01"));
    EXPECT_EQ(monthNumberText(QStringLiteral("Dec")), QStringLiteral("12"));
    EXPECT_EQ(monthNumberText(QStringLiteral("jan")), QString());

    const QDateTime parsed = parseHttpDate(QStringLiteral("Wed, 16 Dec 2026 18:21:25 GMT"));
    ASSERT_TRUE(parsed.isValid());
    EXPECT_EQ(parsed.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(parsed.toUTC(), QDateTime(QDate(2026, 12, 16), QTime(18, 21, 25), Qt::UTC));
    EXPECT_FALSE(parseHttpDate(QStringLiteral("16 Dec 2026")).isValid());
    EXPECT_FALSE(parseHttpDate(QStringLiteral("Wed, 16 Foo 2026 18:21:25 GMT")).isValid());
    EXPECT_FALSE(parseHttpDate(QStringLiteral("Wed, 16 Dec 2026 25:61:00 GMT")).isValid());

    EXPECT_EQ(currentTimeText().size(), 14);
    EXPECT_GT(currentMSecsText().toLongLong(), 1600000000000LL);
}

// The header's UTC time read on a machine whose zone is not UTC: the same instant in local time,
// also when that UTC clock time does not exist in the local zone (a daylight-saving gap).
TEST(Utility, HttpDateInZonesOtherThanUtc)
{
    const struct {
        const char *zone;
        const char *header;
        QDateTime local;
    } cases[] = {
        // eight hours east of UTC, no daylight saving
        {"CST-8", "Sun, 06 Nov 1994 08:49:37 GMT", QDateTime(QDate(1994, 11, 6), QTime(16, 49, 37))},
        // central Europe: local clocks jump from 02:00 to 03:00 on 29 March 2026
        {"CET-1CEST,M3.5.0,M10.5.0/3", "Sun, 29 Mar 2026 02:30:00 GMT",
         QDateTime(QDate(2026, 3, 29), QTime(4, 30, 0))},
    };
    // Puts the machine's zone back however the test ends.
    struct ZoneScope
    {
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        const QByteArray savedZone = qgetenv("TZ");
        ~ZoneScope()
        {
            if (hadZone)
                qputenv("TZ", savedZone);
            else
                qunsetenv("TZ");
            tzset();
        }
    } zoneScope;
    for (const auto &c : cases) {
        qputenv("TZ", c.zone);
        tzset();
        const QDateTime parsed = parseHttpDate(QString::fromLatin1(c.header));
        EXPECT_TRUE(parsed.isValid()) << c.zone;
        EXPECT_EQ(parsed.date(), c.local.date()) << c.zone;
        EXPECT_EQ(parsed.time(), c.local.time()) << c.zone;
    }
}

TEST(Utility, WithTrailingSlash)
{
    EXPECT_EQ(withTrailingSlash(QString()), QString());
    EXPECT_EQ(withTrailingSlash(QStringLiteral("a")), QStringLiteral("a/"));
    EXPECT_EQ(withTrailingSlash(QStringLiteral("a/")), QStringLiteral("a/"));
    EXPECT_EQ(withTrailingSlash(QStringLiteral("a\\")), QStringLiteral("a\\"));
}

TEST(Utility, ReadAndCopyFiles)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src.txt"));
    ASSERT_TRUE(qortest::writeFile(source, "one\r\ntwo 课\r\n"));
    EXPECT_EQ(readTextFile(source), QStringLiteral("one\r\ntwo 课\r\n"));
    EXPECT_EQ(readTextFile(dir.filePath(QStringLiteral("absent"))), QString());
    EXPECT_EQ(readFileIfExists(dir.filePath(QStringLiteral("absent"))), QString());
    EXPECT_EQ(readFileIfExists(source), readTextFile(source));

    // Text copy: CR LF read as LF.
    const QString copy = dir.filePath(QStringLiteral("copy.txt"));
    EXPECT_TRUE(copyTextFile(source, copy));
    EXPECT_EQ(qortest::readFile(copy), QByteArray("one\ntwo \xe8\xaf\xbe\n"));
    EXPECT_FALSE(copyTextFile(QString(), copy));
    EXPECT_FALSE(copyTextFile(dir.filePath(QStringLiteral("absent")), copy));
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) // opens, and every write fails for want of space
        EXPECT_FALSE(copyTextFile(source, QStringLiteral("/dev/full")));

    // copyFileTo: an existing target stays unless overwriting.
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    ASSERT_TRUE(qortest::writeFile(target, "old"));
    EXPECT_FALSE(copyFileTo(source, target, false));
    EXPECT_EQ(qortest::readFile(target), QByteArray("old"));
    QString backslashed = target;
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    EXPECT_TRUE(copyFileTo(source, backslashed, true));
    EXPECT_EQ(qortest::readFile(target), qortest::readFile(source));
    EXPECT_TRUE(copyFileTo(source, source, false));
    EXPECT_FALSE(copyFileTo(dir.filePath(QStringLiteral("absent")), target, true));

    ASSERT_TRUE(qortest::writeFile(target, "old"));
    EXPECT_FALSE(copyFileOverwrite(source, target, false));
    EXPECT_TRUE(copyFileOverwrite(source, target, true));
    EXPECT_FALSE(copyFileOverwrite(dir.filePath(QStringLiteral("absent")), target, true));

    // A copy that fails while overwriting keeps the file it was to replace.
    const QString unreadable = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(unreadable));
    using Copy = bool (*)(const QString &, const QString &, bool);
    for (const Copy copy : {Copy(copyFileTo), Copy(copyFileOverwrite)}) {
        ASSERT_TRUE(qortest::writeFile(target, "old"));
        EXPECT_FALSE(copy(unreadable, target, true));
        EXPECT_EQ(qortest::readFile(target), QByteArray("old"));
        EXPECT_TRUE(copy(source, target, true));
        EXPECT_EQ(qortest::readFile(target), qortest::readFile(source));
    }

    EXPECT_TRUE(fileExists(target));
    EXPECT_TRUE(removeFile(target));
    EXPECT_FALSE(fileExists(target));
    EXPECT_FALSE(removeFile(QString()));
}

TEST(Utility, FolderChores)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    EXPECT_TRUE(isDirEmpty(QString(), false));
    EXPECT_TRUE(isDirEmpty(root + QStringLiteral("/absent"), false));
    EXPECT_TRUE(isDirEmpty(root, false));
    ASSERT_TRUE(ensureDirExists(root + QStringLiteral("/sub")));
    EXPECT_TRUE(ensureDirExists(root + QStringLiteral("/sub")));
    EXPECT_FALSE(ensureDirExists(root + QStringLiteral("/x/y"))); // one level only
    EXPECT_FALSE(isDirEmpty(root, false));
    EXPECT_TRUE(isDirEmpty(root, true));
    ASSERT_TRUE(qortest::writeFile(root + QStringLiteral("/f.txt"), "x"));
    EXPECT_FALSE(isDirEmpty(root, true));
}

TEST(Utility, RecursiveRemovalNeverFollowsLinks)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(qortest::writeFile(outside + QStringLiteral("/keep.txt"), "keep"));
    const QString tree = dir.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(qortest::writeFile(tree + QStringLiteral("/a.txt"), "a"));
    ASSERT_TRUE(qortest::writeFile(tree + QStringLiteral("/d/e/b.txt"), "b"));
    ASSERT_TRUE(QFile::link(outside, tree + QStringLiteral("/d/link")));

    deleteFilesRecursively(tree);
    EXPECT_TRUE(QDir(tree + QStringLiteral("/d/e")).exists()); // folders stay, emptied
    EXPECT_FALSE(QFile::exists(tree + QStringLiteral("/d/e/b.txt")));
    EXPECT_FALSE(QFile::exists(tree + QStringLiteral("/a.txt")));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keep.txt")));

    ASSERT_TRUE(qortest::writeFile(tree + QStringLiteral("/d/c.txt"), "c"));
    ASSERT_TRUE(QFile::link(outside, tree + QStringLiteral("/link2")));
    EXPECT_TRUE(removeDirRecursively(tree));
    EXPECT_FALSE(QDir(tree).exists());
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keep.txt")));

    EXPECT_FALSE(removeDirRecursively(QString()));
    EXPECT_TRUE(removeDirRecursively(dir.filePath(QStringLiteral("absent"))));
    // Hidden entries are not listed, so the folder cannot be removed.
    ASSERT_TRUE(qortest::writeFile(tree + QStringLiteral("/.hidden"), "h"));
    EXPECT_FALSE(removeDirRecursively(tree));
}

TEST(Utility, DiskFreeSpaceAndFolders)
{
    QTemporaryDir dir;
    EXPECT_GT(getDiskFreeSpace(dir.path()), 0u);
    EXPECT_EQ(getDiskFreeSpace(dir.filePath(QStringLiteral("absent/deeper"))), 0u);

    qputenv("QOR_APP_DIR", dir.path().toUtf8());
    EXPECT_EQ(getApplicationDirPath(), dir.path());
    qunsetenv("QOR_APP_DIR");
    EXPECT_EQ(getApplicationDirPath(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(getApplicationName(), QStringLiteral("test_mirovan_src_utils_utility"));
}

TEST(Utility, FlagsReadAsGetterAndAsBool)
{
    EXPECT_FALSE(isApplicationQuitting());
    isApplicationQuitting = true;
    EXPECT_TRUE(isApplicationQuitting());
    EXPECT_TRUE(isApplicationQuitting);
    isApplicationQuitting = false;
    EXPECT_FALSE(isApplicationQuitting);
}

TEST(Utility, ClientVersionPredicates)
{
    EXPECT_FALSE(isRollCallSupported(2));
    EXPECT_TRUE(isRollCallSupported(3));
    EXPECT_FALSE(isAuthorizeCoursewareSupported(3));
    EXPECT_TRUE(isAuthorizeCoursewareSupported(4));
    EXPECT_GT(getDevicePixelRatio(), 0.0);
    EXPECT_FALSE(getClientVersion().isEmpty());
}

TEST(Utility, WithoutClientContext)
{
    ASSERT_EQ(ClientContext::instance(), nullptr);
    EXPECT_FALSE(checkVerboseLogSwitch());
    EXPECT_FALSE(isCurrentExperienceLesson());
    QString url = QStringLiteral("https://h.example/en/page");
    adjustUrlLanguagePath(url);
    EXPECT_EQ(url, QStringLiteral("https://h.example/en/page"));
}

TEST(Utility, SettingsOfTheClientContext)
{
    QTemporaryDir dir;
    qputenv("QOR_APP_DIR", dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    ASSERT_TRUE(qortest::writeFile(dir.filePath(QStringLiteral("app.ini")),
                                   R"({"language":"ch","evniornment":"test","filelevel":"1"})"));
    ASSERT_TRUE(ClientContext::initialize());

    EXPECT_TRUE(checkVerboseLogSwitch());
    QString url = QStringLiteral("https://h.example/en/a/en/b");
    adjustUrlLanguagePath(url);
    EXPECT_EQ(url, QStringLiteral("https://h.example/zh/a/zh/b"));
    url = QStringLiteral("https://h.example/zh/a/en/b"); // already has the wanted part
    adjustUrlLanguagePath(url);
    EXPECT_EQ(url, QStringLiteral("https://h.example/zh/a/en/b"));
    url = QStringLiteral("https://h.example/a");
    adjustUrlLanguagePath(url);
    EXPECT_EQ(url, QStringLiteral("https://h.example/a"));

    ClientContext::instance()->setConfigValue(QStringLiteral("filelevel"), QStringLiteral("0"));
    EXPECT_FALSE(checkVerboseLogSwitch());
    ClientContext::uninitialize();
}

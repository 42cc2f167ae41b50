#include "utils/uisettings/UISettings.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <initializer_list>

namespace {

const QStringList kShippedTables = {
    ":/json/scripts/background.json",     ":/json/scripts/dimen.json",
    ":/json/scripts/string-ch.json",      ":/json/scripts/mutable-string-ch.json",
    ":/json/scripts/string-en.json",      ":/json/scripts/mutable-string-en.json",
};

// The tables are process-wide; each test loads them as start-up does (loading twice changes
// nothing) and uses keys of its own for the files it writes.
class UISettingsTest : public ::testing::Test
{
protected:
    UISettings *ui = UISettings::instance();
    QTemporaryDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ui->loadBackgrounds(":/json/scripts/background.json");
        ui->loadDimensions(":/json/scripts/dimen.json");
        ui->setLanguage("ch");
        ui->loadStrings(":/json/scripts/string-ch.json", "ch");
        ui->loadStrings(":/json/scripts/mutable-string-ch.json", "ch");
        ui->loadStrings(":/json/scripts/string-en.json", "en");
        ui->loadStrings(":/json/scripts/mutable-string-en.json", "en");
    }

    // A text as the class shows it, in one language.
    struct ShownText
    {
        const char *language;
        const char *key;
        QString expected;
    };
    void expectTexts(std::initializer_list<ShownText> texts)
    {
        for (const ShownText &t : texts)
            EXPECT_EQ(ui->getString(t.key, t.language), t.expected) << t.language << " " << t.key;
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(qortest::writeFile(path, bytes));
        return path;
    }
};

TEST_F(UISettingsTest, ShippedTablesAreJsonObjectsOfTexts)
{
    for (const QString &path : kShippedTables) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << path.toStdString();
        ASSERT_TRUE(document.isObject()) << path.toStdString();
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            EXPECT_TRUE(it.value().isString()) << path.toStdString() << " " << it.key().toStdString();
    }
}

TEST_F(UISettingsTest, MutableFilesReplaceTheProductTexts)
{
    EXPECT_EQ(ui->getString("maintitle", "ch"), QStringLiteral("Tessaly直播"));
    EXPECT_EQ(ui->getString("maintitle", "en"), "mirovan");
    EXPECT_EQ(ui->getString("closeboxhint", "ch"), QStringLiteral("你确定直接关闭Tessaly直播吗？"));
    EXPECT_EQ(ui->getString("closeboxhint", "en"), QStringLiteral("close client now？"));
    EXPECT_EQ(ui->getString("welcomeToClassRoom", "ch"), QStringLiteral("欢迎来到Tessaly直播"));
    EXPECT_EQ(ui->getString("welcomeToClassRoom", "en"), "welcome");
}

TEST_F(UISettingsTest, LanguageChoosesTheTableWithoutFallback)
{
    struct Case { const char *language; const char *key; QString expected; };
    const Case cases[] = {
        {"ch", "open", QStringLiteral("打开")},
        {"en", "open", QString()}, // a Chinese-only key
        {"en", "ok", "Ok"},
        {"ch", "ok", QStringLiteral("确定")},
        {"fr", "ok", "Ok"},        // any other language reads English
        {"CH", "ok", "Ok"},        // the match is case-sensitive
        {"en", "colon", ":"},
        {"ch", "colon", QStringLiteral("：")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ui->getString(c.key, c.language), c.expected) << c.language << " " << c.key;
        ui->setLanguage(c.language);
        EXPECT_EQ(ui->getString(c.key), c.expected) << "current " << c.language << " " << c.key;
    }
    ui->setLanguage(QString());
    EXPECT_EQ(ui->getString("ok"), QStringLiteral("确定")); // no language reads Chinese
}

TEST_F(UISettingsTest, LaterDuplicateMemberWins)
{
    EXPECT_EQ(ui->getString("deviceDisabled", "en"), "The %1 is disabled by the system, please enable it!");
    EXPECT_EQ(ui->getString("courseInfo", "en"), "Course Information");
}

TEST_F(UISettingsTest, LaterMemberWinsWhateverStandsBetween)
{
    ui->loadStrings(write("dups.json", R"({ "scanDup": "first",
        "scanNested": {"scanDup": "inner", "list": [1, {"x": "}"}, "],"]},
        "scan\"Quoted": "a",
        "scanBraces": "}{,\"[",
        "scanEscapes": "\u0041\n\\",
        "scanDup" : "second" ,
        "scanLast": "last" })"), "ch");
    EXPECT_EQ(ui->getString("scanDup", "ch"), "second");
    EXPECT_EQ(ui->getString("scanNested", "ch"), "");
    EXPECT_EQ(ui->getString("scan\"Quoted", "ch"), "a");
    EXPECT_EQ(ui->getString("scanBraces", "ch"), "}{,\"[");
    EXPECT_EQ(ui->getString("scanEscapes", "ch"), "A\n\\");
    EXPECT_EQ(ui->getString("scanLast", "ch"), "last");
    EXPECT_TRUE(ui->getString("inner", "ch").isEmpty());
}

TEST_F(UISettingsTest, LoadedTextsMatchTheShippedFiles)
{
    // Every member written once reads back as Qt's parser reads it.
    for (const auto &file : {std::make_pair(":/json/scripts/string-ch.json", "ch"),
                             std::make_pair(":/json/scripts/string-en.json", "en")}) {
        QFile f(file.first);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QJsonObject object = QJsonDocument::fromJson(f.readAll()).object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key() == "maintitle" || it.key() == "closeboxhint" || it.key() == "welcomeToClassRoom" ||
                it.key() == "courseInfo" || it.key() == "deviceDisabled" || it.key() == "classNoReplayVideo" ||
                it.key() == "recording" || it.key() == "joinGroupAfterText" || it.key() == "netdisconnectcannotgather")
                continue; // replaced by a later member or file
            EXPECT_EQ(ui->getString(it.key(), file.second), it.value().toString()) << it.key().toStdString();
        }
    }
}

TEST_F(UISettingsTest, SomeKeysHaveATextInOneLanguageOnly)
{
    // "notfinishedend" has an English row as well: the board's refusal to end a class early shows
    // it in either language.
    struct Case { const char *key; bool chinese; bool english; };
    const Case cases[] = {
        {"primaryClassNotStart", true, false}, {"open", true, false}, {"fileName", true, false},
        {"fileType", true, false}, {"lookIn", true, false}, {"beforeclassonehourlimit1", true, false},
        {"streamTip", true, false}, {"seatUpPlatformTeacherText1V1", true, false},
        {"classroomnonotice", false, true}, {"requestMediaAgain", false, true},
        {"primaryClassNotStarted", false, true},
        {"helpMoreFrequency", true, true}, {"soundflowerinstallTipStep1", true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(!ui->getString(c.key, "ch").isEmpty(), c.chinese) << c.key;
        EXPECT_EQ(!ui->getString(c.key, "en").isEmpty(), c.english) << c.key;
    }
}

// Texts the boards, players, recorder and frames show by key: without a row a toast shows the
// bare key, a tip by key shows nothing and a button or tab stays blank.
TEST_F(UISettingsTest, KeysTheViewsShowHaveTextsInBothLanguages)
{
    const char *keys[] = {
        "leaveAndJoinAgain", "loadingStream", "replayvediopreparing", "experienceClassroomAutoEndClass",
        "playbackVideoExpired", "micclosebyteacher", "micopenbyteacher", "allusermicclose", "allusermicopen",
        "supportOnlyOneStudent", "saveingBlackSaveAlllUpdate", "saveingBlackBoardWringAlll",
        "saveBlackBoardWringAlllOK", "saveBlackBoardWringAlllRetryDlgBtnRetry",
        "saveBlackBoardWringAlllRetryDlgBtnCancel", "saveBlackBoardWringAlllRetryDlgText",
        "saveBlackBoardWringAlllRetry", "mustnotexceed50", "whiteboard", "RandomLoading",
        "obs_failedToInitializeAudio", "obs_failedToInitializeDirectx10", "obs_otherError", "recording",
        "recordfail", "chatTitleTab", "inviteStudentButton", "teacher", "student",
        "waitforreward", // the reward refused while the room is not joined tells why, not a blank tip
    };
    for (const char *key : keys) {
        EXPECT_FALSE(ui->getString(key, "ch").isEmpty()) << key;
        EXPECT_FALSE(ui->getString(key, "en").isEmpty()) << key;
    }
}

// The teacher's refused reward shows these texts as the class knows them.
TEST_F(UISettingsTest, RewardRefusalsReadAsTheClassKnowsThem)
{
    expectTexts({
        {"en", "classreward_too_frequency", "The reward is too frency, please try it later"},
        {"en", "classreward_max_reward", "Rewards are available for 50 times each lesson"},
        {"en", "classreward_not_supported", "not supported"},
        {"en", "classreward_neterror", "Network is anormal, please try it later"},
        {"ch", "classreward_too_frequency", QStringLiteral("奖励过于频繁, 请稍候再试")},
    });
}

// Saving the blackboard writing tells its progress, result and retry in the class's own words.
TEST_F(UISettingsTest, BlackboardSaveTextsReadAsTheClassKnowsThem)
{
    expectTexts({
        {"en", "saveingBlackBoardWringAlll", QStringLiteral("Saving…… Please wait……")},
        {"en", "saveBlackBoardWringAlllOK", "Saving is successful!"},
        {"en", "saveingBlackSaveAlllUpdate", "The latest board has been saved"},
        {"en", "saveBlackBoardWringAlllRetry", "Courseware saving  failed. Please try again."},
        {"en", "saveBlackBoardWringAlllRetryDlgText", "Saving  failed. Please try again."},
        {"en", "saveBlackBoardWringAlllRetryDlgBtnRetry", "Save Again"},
        {"en", "saveBlackBoardWringAlllRetryDlgBtnCancel", "Cancel"},
        {"en", "saveCourseware", "Save Image"},
        {"en", "coursewareNotVisible", "courseware is not visible"},
        {"ch", "saveingBlackBoardWringAlll", QStringLiteral("正在保存，请稍后……")},
        {"ch", "saveBlackBoardWringAlllOK", QStringLiteral("保存成功！")},
        {"ch", "saveingBlackSaveAlllUpdate", QStringLiteral("已保存最新的板书文件")},
        {"ch", "saveBlackBoardWringAlllRetry", QStringLiteral("课件保存失败，请重试.")},
        {"ch", "saveBlackBoardWringAlllRetryDlgText", QStringLiteral("保存失败，请重试.")},
        {"ch", "saveBlackBoardWringAlllRetryDlgBtnRetry", QStringLiteral("重试")},
        {"ch", "saveBlackBoardWringAlllRetryDlgBtnCancel", QStringLiteral("取消")},
        {"ch", "saveCourseware", QStringLiteral("保存板书")},
        {"ch", "coursewareNotVisible", QStringLiteral("课件不可见，不能保存")},
        {"ch", "lookIn", QStringLiteral("查找")},
        {"ch", "fileName", QStringLiteral("文件名")},
        {"ch", "fileType", QStringLiteral("文件类型")},
        {"ch", "save", QStringLiteral("保存")},
        {"ch", "cancel", QStringLiteral("取消")},
    });
}

// A recorder's failure shows the text the class knows for its exception.
TEST_F(UISettingsTest, RecorderFailuresReadAsTheClassKnowsThem)
{
    expectTexts({
        {"ch", "obs_otherError", QStringLiteral("课程录制存在未知的异常，无法正常录制")},
        {"en", "obs_otherError", "There's unknown exception in recording, so current class cannot be recorded and replay."},
        {"ch", "cameraOpenFail", QStringLiteral("摄像头打开失败，可能被其它软件占用或存在异常")},
        {"en", "cameraOpenFail", "Failed to open the camera which may be using by the other software."},
    });
}

// A student told of the teacher's mute reads whether it was for him or for everyone, and which way.
TEST_F(UISettingsTest, TeacherMuteTipsReadAsTheClassKnowsThem)
{
    expectTexts({
        {"ch", "allusermicopen", QStringLiteral("老师已取消全体禁麦")},
        {"en", "allusermicopen", "The teacher turned on everyone's microphone"},
        {"ch", "micopenbyteacher", QStringLiteral("老师开启了您的麦克风")},
        {"en", "micopenbyteacher", "The teacher turned on your microphone"},
        {"ch", "allusermicclose", QStringLiteral("老师已开启全体禁麦")},
        {"en", "allusermicclose", "The teacher turned off everyone's microphone"},
        {"ch", "micclosebyteacher", QStringLiteral("老师关闭了您的麦克风")},
        {"en", "micclosebyteacher", "The teacher turned off your microphone"},
    });
}

// The teacher's stage tells of stream-talk invitations and of the podium paused by a share as the class knows them.
TEST_F(UISettingsTest, StageTextsReadAsTheClassKnowsThem)
{
    expectTexts({
        {"en", "ShareScreenOnPlatformTipsText", "Screen sharing, the podium function suspended."},
        {"ch", "ShareScreenOnPlatformTipsText", QStringLiteral("屏幕共享中，上讲台功能暂停使用")},
        {"en", "waitAcceptStreamTalkInvite", "Waiting to accept the invitation"},
        {"en", "connectingStreamTalk", "Creating video-chat"},
        {"en", "streamTalkInviteIsDeviceError", "Student's microphone is not available"},
        {"en", "streamTalkInviteIsTimeout", "invitation timeout"},
        {"en", "streamTalkInviteIsRejected", "Student refused the invitation"},
        {"en", "pendingStreamTalkTimeout",
         "Timeout to wait the invited user to connect, have cancelled the video-chat."},
        {"en", "lianMaiPingStudentTimeout", "The student has exception, so it's video-chat has been disconnected"},
    });
}

TEST_F(UISettingsTest, UnknownKeysGiveEmptyTexts)
{
    for (const char *key : {"ShowCefView_title", "zoomIn", "normalActionButton", "primaryActionButton",
                            "km_failedToConnectRTMPServer"}) {
        EXPECT_TRUE(ui->getString(key, "ch").isEmpty()) << key;
        EXPECT_TRUE(ui->getString(key, "en").isEmpty()) << key;
    }
    EXPECT_TRUE(ui->getBackground("userlistFrame").isEmpty());
}

TEST_F(UISettingsTest, BackgroundsAndDimensionsComeFromTheirTables)
{
    EXPECT_EQ(ui->getBackground("clearBackground"), "background-color: transparent");
    EXPECT_EQ(ui->getBackground("headerBarFrame"), "#ryClassBoardHeaderBar {background-color: rgba(69,73,97,1);}");
    EXPECT_EQ(ui->getDimension("windowWidth", 5), 1080);
    EXPECT_EQ(ui->getDimension("exploreFrameWidth", 240), 240);
    EXPECT_EQ(ui->getDimension("fsSmallPreviewWidth", 0), 172);
    EXPECT_EQ(ui->getDimension("noSuchDimension", 5), 5);
}

TEST_F(UISettingsTest, MembersThatAreNotTextsAreStoredEmpty)
{
    ui->loadDimensions(write("dimen.json", R"({"testNumberDimension": 12, "testObjectDimension": {"a": "1"},
                                              "testWordDimension": "wide", "testTextDimension": "33"})"));
    // Present but not a number: 0, not the default.
    EXPECT_EQ(ui->getDimension("testNumberDimension", 7), 0);
    EXPECT_EQ(ui->getDimension("testObjectDimension", 7), 0);
    EXPECT_EQ(ui->getDimension("testWordDimension", 7), 0);
    EXPECT_EQ(ui->getDimension("testTextDimension", 7), 33);
}

TEST_F(UISettingsTest, StringsLoadOnlyForExactLanguageCodes)
{
    // A key of its own on every run: the tables outlive the test.
    const QString key = "testLanguageKey" + QUuid::createUuid().toString(QUuid::Id128);
    const QString path = write("strings.json", QStringLiteral(R"({"%1": "loaded"})").arg(key).toUtf8());
    ui->loadStrings(path, "EN");
    ui->loadStrings(path, "de");
    EXPECT_TRUE(ui->getString(key, "en").isEmpty());
    EXPECT_TRUE(ui->getString(key, "ch").isEmpty());
    ui->loadStrings(path, "en");
    EXPECT_EQ(ui->getString(key, "en"), "loaded");
    EXPECT_TRUE(ui->getString(key, "ch").isEmpty());
}

TEST_F(UISettingsTest, BadFilesLeaveTheTableAsItWas)
{
    ui->loadStrings(write("good.json", R"({"testKeepKey": "first"})"), "ch");
    ui->loadStrings(write("bad.json", R"({"testKeepKey": "second")"), "ch");
    ui->loadStrings(write("array.json", R"(["testKeepKey", "third"])"), "ch");
    ui->loadStrings(dir.filePath("missing.json"), "ch");
    EXPECT_EQ(ui->getString("testKeepKey", "ch"), "first");

    ui->loadStrings(write("later.json", R"({"testKeepKey": "fourth"})"), "ch");
    EXPECT_EQ(ui->getString("testKeepKey", "ch"), "fourth");
}

TEST_F(UISettingsTest, BadFilesAreLoggedWithTheirPath)
{
    struct Case { const char *name; QByteArray bytes; const char *reason; };
    const Case cases[] = {
        {"truncated.json", R"({"testLoggedKey": "x")", "is not JSON:"},
        {"array.json", R"(["testLoggedKey"])", "holds no JSON object"},
        {"missing.json", QByteArray(), "cannot open"},
    };
    for (const Case &c : cases) {
        const QString path = c.bytes.isNull() ? dir.filePath(c.name) : write(c.name, c.bytes);
        qortest::LogCapture log;
        ui->loadStrings(path, "ch");
        const QStringList lines = log.messagesWith("UISettings::loadJsonFile:");
        ASSERT_EQ(lines.size(), 1) << c.name;
        EXPECT_TRUE(lines.first().contains(path)) << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains(c.reason)) << lines.first().toStdString();
    }
    qortest::LogCapture log;
    ui->loadStrings(write("fine.json", R"({"testLoggedKey": "y"})"), "ch");
    EXPECT_TRUE(log.messagesWith("UISettings::loadJsonFile:").isEmpty());
}

TEST_F(UISettingsTest, ByteOrderMarkIsIgnored)
{
    ui->loadStrings(write("bom.json", QByteArray("\xEF\xBB\xBF") + R"({"testBomKey": "文字"})"), "ch");
    EXPECT_EQ(ui->getString("testBomKey", "ch"), QStringLiteral("文字"));
}

TEST_F(UISettingsTest, LoadHtmlReadsBuiltInPages)
{
    const QString page = ui->loadHtml("errorpage");
    for (const char *placeholder : {"{$ERROR_MESSAGE$}", "{$DISPLAY_CLOSE$}", "{$DISPLAY_RETRY$}",
                                    "{$CLOSE_CAPTION$}", "{$RETRY_CAPTION$}"})
        EXPECT_TRUE(page.contains(placeholder)) << placeholder;
    EXPECT_TRUE(ui->loadHtml("nosuchpage").isEmpty());
}

TEST_F(UISettingsTest, MissingPageIsLoggedWithItsPath)
{
    qortest::LogCapture log;
    EXPECT_TRUE(ui->loadHtml("nosuchpage").isEmpty());
    EXPECT_EQ(log.messagesWith("UISettings::loadHtml: cannot open :/html/htmls/nosuchpage.html").size(), 1);
    log.clear();
    EXPECT_FALSE(ui->loadHtml("errorpage").isEmpty());
    EXPECT_TRUE(log.messagesWith("UISettings::loadHtml:").isEmpty());
}

} // namespace

namespace {

TEST(BuiltInResourcesTest, WindowIconAndStyleSheetsLoad)
{
    const QIcon icon(":/icon/windows/nimbara.ico");
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    for (const char *path : {":/qss/scripts/main.qss", ":/qss/scripts/new_ui.qss"}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        EXPECT_FALSE(file.readAll().trimmed().isEmpty()) << path;
    }
}

} // namespace

// The chat page channel on a page that records the calls of the chat contract: login, retries,
// queued class operations, unread counts, picture relays, page requests and the give-mic note.
#include "ChatTestSupport.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"

#include "adapter/imsession/NotificationCenter.h"
#include "model/User.h"
#include "plugins/LargeClassStudentInfo.h"
#include "view/chatviews/ChatwebChannel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTimer>

namespace {

using qortest::waitUntil;

// Each test starts as teacher t1 in large class c1_7, with the channel attached to a view that
// shows the recording page. What the channel makes the page run is then read back through calls(),
// in the order it happened.
class ChatChannelTest : public chattest::ChatFixture
{
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        join(QStringLiteral("teacher"), QStringLiteral("t1"));
        // The page is set first, so its ENTRY, CHAT and CHATDIS objects are there before the
        // channel can call them; injectObjects then gives the page chatobj.
        view.setHtml(chattest::recordingPage(), QUrl(QStringLiteral("http://127.0.0.1/")));
        channel.setAttachView(&view);
        channel.injectObjects();
    }
    void TearDown() override
    {
        // The student list is a shared instance that outlives the fixture, so a student added by
        // one test would still be known in the next.
        LargeClassStudentInfo::instance()->clear();
        ChatFixture::TearDown();
    }
    QStringList calls() { return chattest::pageCalls(view); }
    // Lets the channel's deferred reactions run: a tick queued after them on the same short
    // timer fires after them.
    void settle()
    {
        bool ticked = false;
        QTimer::singleShot(1, &channel, [&] { ticked = true; });
        ASSERT_TRUE(waitUntil([&] { return ticked; }));
    }
    void logIn()
    {
        channel.chatloginResponse(1);
        // loginState doesn't have to change inside chatloginResponse, so the helper waits for it
        // before the test goes on.
        ASSERT_TRUE(waitUntil([&] { return channel.loginState(); }));
    }

    // Declared before the channel, so the channel is destroyed first and its attached view
    // outlives it.
    WebKitView view;
    ChatwebChannel channel;
};

TEST_F(ChatChannelTest, LoginHandsTheConfigurationEscapedAndKeepsTheTokenOutOfTheLog)
{
    User *user = context()->getCurrentUser();
    // Single quote, double quote and backslash would each break a script or JSON text if passed on
    // unescaped.
    user->setName(QStringLiteral("O'Brien \"Bob\"\\"));
    user->setToken(QStringLiteral("token-5566"));
    qortest::LogCapture log;
    channel.StartLogIn(QStringLiteral("http://127.0.0.1/index.html"));
    const QStringList made = calls();
    // One login makes two page calls, the configuration and then the room. The assertion guards
    // the at(0) and at(1) below.
    ASSERT_EQ(made.size(), 2) << made.join(';').toStdString();
    ASSERT_TRUE(made.at(0).startsWith(QStringLiteral("ENTRY.setConfigInfo(")));
    // The prefix with its opening bracket is 20 characters long; taking size minus 21 also drops
    // the closing bracket, which leaves the bare argument.
    const QString configText = made.at(0).mid(20, made.at(0).size() - 21);
    // Badly escaped text would fail to parse and give an empty object, so the value checks below
    // also prove the escaping.
    const QJsonObject config = QJsonDocument::fromJson(configText.toUtf8()).object();
    EXPECT_EQ(config.value("channeltype").toString(), QStringLiteral("2"));
    EXPECT_EQ(config.value("address").toString(), imServer);
    // Just the ending is compared, which allows for text in front of the token.
    EXPECT_TRUE(config.value("user").toObject().value("token").toString().endsWith(QStringLiteral("token-5566")));
    EXPECT_TRUE(made.at(1).startsWith(QStringLiteral("ENTRY.enterRoom({")));
    EXPECT_TRUE(made.at(1).contains(QStringLiteral("\"roomid\":\"c1_7\"")));
    EXPECT_FALSE(log.text().contains(QStringLiteral("token-5566")));
    EXPECT_TRUE(log.contains(QStringLiteral("chat:LogIn:, room:{")));

    // Logged in, another start is ignored, not even the address kept.
    logIn();
    // A different address is passed on purpose; the count staying at 2 shows that no second
    // configuration was sent.
    channel.StartLogIn(QStringLiteral("https://127.0.0.1/index.html"));
    EXPECT_EQ(calls().size(), 2);
}

// From an http page the first failure leads to a second configuration with the https server
// address, and the second failure to the join tip. From an https page there is no retry, so one
// configuration is expected.
TEST_F(ChatChannelTest, AFailedLoginIsRetriedOnceOverHttpsFromAnHttpPage)
{
    const struct
    {
        QString page;
        int configs;
        bool httpsTip;
    } cases[] = {{"http://127.0.0.1/index.html", 2, true}, {"https://127.0.0.1/index.html", 1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        // Tips, filter and recorded calls are all emptied for each case; leftovers of the first
        // would falsify the counts of the second.
        reports.clear();
        FrequencyFilter::instance()->clear(); // the same tip is expected once per case
        view.page()->mainFrame()->evaluateJavaScript(QStringLiteral("calls=[]"));
        channel.StartLogIn(c.page);
        channel.loginFailed();
        // The retry is deferred, so it has to run before the second failure is reported.
        settle();
        channel.loginFailed();
        ASSERT_TRUE(waitUntil([&] { return keyTipTexts().contains(QStringLiteral("chat join failed")); }));
        const QStringList configs = calls().filter(QStringLiteral("ENTRY.setConfigInfo("));
        ASSERT_EQ(configs.size(), c.configs);
        // The retry keeps host and port of the fixture's imServer and changes the scheme alone.
        if (c.configs == 2)
            EXPECT_TRUE(configs.at(1).contains(QStringLiteral("\"address\":\"https://127.0.0.1:9/\"")));
        EXPECT_EQ(keyTipTexts().contains(QStringLiteral("chat connect https address")), c.httpsTip);
    }
}

TEST_F(ChatChannelTest, ClassOperationsWaitForTheConnectStartAndGoInOrder)
{
    emit NotificationCenter::instance()->signal_displayClassOperate(QStringLiteral("start"), QStringLiteral("100"));
    emit NotificationCenter::instance()->signal_displayClassOperate(QStringLiteral("it's"), QStringLiteral("200"));
    // Nothing may reach the page before onStartConnect, yet neither operation may be lost.
    EXPECT_EQ(calls().filter(QStringLiteral("displayClassOperate")).size(), 0);
    channel.onStartConnect();
    ASSERT_TRUE(waitUntil([&] { return calls().filter(QStringLiteral("displayClassOperate")).size() == 2; }));
    // The apostrophe arrives as typed, so the escaping needed for the script is undone by the time
    // the page receives it.
    EXPECT_EQ(calls().filter(QStringLiteral("displayClassOperate")),
              (QStringList{"CHAT.displayClassOperateFromClient(start|100)", "CHAT.displayClassOperateFromClient(it's|200)"}));
    logIn();
    // A logged operation stays on one line whatever its type holds.
    qortest::LogCapture log;
    emit NotificationCenter::instance()->signal_displayClassOperate(QStringLiteral("end\nx"), QStringLiteral("300"));
    // Once logged in, an operation reaches the page during the emit, so the count is checked
    // without waiting.
    EXPECT_EQ(calls().filter(QStringLiteral("displayClassOperate")).size(), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("chat:displayClassOperate:end\\nx 300"))) << log.text().toStdString();
}

// The signal carries the running total and not the increment: two batches of 2 report 2 and then
// 4.
TEST_F(ChatChannelTest, UnreadCountsAddUpAndLogOutClearsThemSilently)
{
    QSignalSpy counts(&channel, &ChatwebChannel::sigImUnreadMsgNumChanged);
    channel.onRecvUnreadMsg(2);
    channel.onRecvUnreadMsg(2);
    ASSERT_TRUE(waitUntil([&] { return counts.count() == 2; }));
    EXPECT_EQ(counts.at(0).at(0).toInt(), 2);
    EXPECT_EQ(counts.at(1).at(0).toInt(), 4);
    EXPECT_EQ(channel.getUnreadMsgNum(), 4);
    logIn();
    channel.logOut();
    EXPECT_EQ(channel.getUnreadMsgNum(), 0);
    EXPECT_FALSE(channel.loginState());
    EXPECT_TRUE(calls().contains(QStringLiteral("ENTRY.leaveRoom()")));
    // Gives a late signal time to arrive; without the wait, the unchanged count below would prove
    // little.
    settle();
    EXPECT_EQ(counts.count(), 2);
}

TEST_F(ChatChannelTest, PictureUploadsReachThePageOnlyForTheChat)
{
    channel.uploadpicStart(QStringLiteral("im"), QStringLiteral("a.jpg"), 4, 3, "QUJD");
    // This call runs while logged out, so the page is told that the picture is finished but gets
    // an empty address, seen below as the empty field between two bars.
    channel.uploadpicFinished(QStringLiteral("im"), QStringLiteral("a.jpg"), QStringLiteral("http://p/a.jpg"), 4, 3);
    // Logged out: no start, and the address of a finished upload is withheld.
    EXPECT_EQ(calls(), QStringList{"CHAT.sendpicfinished(a.jpg||4|3)"});
    logIn();
    channel.uploadpicStart(QStringLiteral("im"), QStringLiteral("b'.jpg"), 4, 3, "QUJD");
    channel.uploadpicProcess(QStringLiteral("im"), QStringLiteral("b'.jpg"), 40);
    channel.uploadpicFinished(QStringLiteral("im"), QStringLiteral("b'.jpg"), QStringLiteral("http://p/b.jpg"), 4, 3);
    // Uploads tagged with another provider belong to someone else. The exact list below fails if
    // either of these two calls reaches the page.
    channel.uploadpicStart(QStringLiteral("dablo"), QStringLiteral("c.jpg"), 4, 3, "QUJD");
    channel.uploadpicFinished(QStringLiteral("dablo"), QStringLiteral("c.jpg"), QStringLiteral("http://p/c.jpg"), 4, 3);
    // mid(1) skips the call recorded while logged out.
    EXPECT_EQ(calls().mid(1), (QStringList{"CHAT.sendpicstart(b'.jpg|4|3|QUJD)", "CHAT.updateuploadprocess(b'.jpg|40)",
                                           "CHAT.sendpicfinished(b'.jpg|http://p/b.jpg|4|3)"}));
}

// Text coming from the page is treated as untrusted input: picture addresses, file names, flags
// and JSON each have a form that is accepted and forms that are dropped.
TEST_F(ChatChannelTest, PageRequestsAreCheckedBeforeTheyAct)
{
    QSignalSpy whiteboard(NotificationCenter::instance(), &NotificationCenter::signal_virovovuInsertRemoteImage);
    const struct
    {
        QString url;
        bool inserted;
    } addresses[] = {{"https://cdn.example.com/p.jpg", true}, {"http://cdn.example.com/p.jpg", true},
                     {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"http:///p.jpg", false},
                     {"", false}};
    for (const auto &a : addresses) {
        whiteboard.clear();
        channel.slot_insertImageToWhiteBoard(a.url);
        EXPECT_EQ(whiteboard.count(), a.inserted ? 1 : 0) << a.url.toStdString();
    }
    // A resend names a picture of the cache folder: path names are refused before any question.
    qortest::LogCapture log;
    for (const QString &name : {QStringLiteral("../x.jpg"), QStringLiteral("/tmp/x.jpg"), QStringLiteral("a\\b.jpg"),
                                QStringLiteral("..")}) {
        channel.onReSendPic(name, 1, 1);
        EXPECT_TRUE(log.contains(QStringLiteral("chat:onReSendPic refused"))) << name.toStdString();
        // Cleared so that each name has to produce its own refusal line.
        log.clear();
    }

    QSignalSpy notices(&channel, &ChatwebChannel::signal_PublishNoticeResult);
    // The comparison is exact: "True" counts as failure and only the lower-case "true" as success.
    channel.onPublishNoticeResult(QStringLiteral("n"), QStringLiteral("True"));
    channel.onPublishNoticeResult(QStringLiteral("n"), QStringLiteral("true"));
    ASSERT_TRUE(waitUntil([&] { return notices.count() == 2; }));
    EXPECT_FALSE(notices.at(0).at(1).toBool());
    EXPECT_TRUE(notices.at(1).at(1).toBool());

    QSignalSpy scans(NotificationCenter::instance(), &NotificationCenter::signal_scanUploadSuccess);
    // The two unusable texts go first and the valid one last, so a signal wrongly sent for either
    // would show up as the first entry checked below.
    channel.onScanQRCodeUpload(QStringLiteral("not json"));
    channel.onScanQRCodeUpload(QStringLiteral("{\"provider\":\"\"}"));
    channel.onScanQRCodeUpload(QStringLiteral("{\"provider\":\"im\"}"));
    ASSERT_TRUE(waitUntil([&] { return scans.count() == 1; }));
    EXPECT_EQ(scans.at(0).at(0).toString(), QStringLiteral("im"));
}

TEST_F(ChatChannelTest, OnlyErrorLinesOfThePageTouchTheNetworkState)
{
    logIn();
    QNetworkAccessManager *manager = view.page()->networkAccessManager();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    manager->setNetworkAccessible(QNetworkAccessManager::NotAccessible);
    // The same text is sent twice and just the level differs, which shows that the level decides.
    // A "w" line must leave the manager switched off.
    channel.onRecordJsLog(QStringLiteral("w"), QStringLiteral("onpicLoadFailed x"));
    settle();
    EXPECT_EQ(manager->networkAccessible(), QNetworkAccessManager::NotAccessible);
    // The "e" line makes the channel switch network access back on, after a delay that the wait
    // covers.
    channel.onRecordJsLog(QStringLiteral("e"), QStringLiteral("onpicLoadFailed x"));
    ASSERT_TRUE(waitUntil([&] { return manager->networkAccessible() == QNetworkAccessManager::Accessible; }));
    QT_WARNING_POP
}

// Five stream changes for one student lead to two notes, one with 1 and one with 0. Repeating a
// stream type adds none.
TEST_F(ChatChannelTest, TheGiveMicNoteGoesOutOncePerStudentAndStage)
{
    LargeClassStudent student;
    student.uid = QStringLiteral("s1");
    student.uname = QStringLiteral("Ann");
    LargeClassStudentInfo::instance()->addStudent(student);
    const StreamType steps[] = {StreamTypeVideoAudio, StreamTypeVideoAudio, StreamTypeVideo, StreamTypeNone,
                                StreamTypeNone};
    for (StreamType type : steps)
        channel.onAuthorizeAudioNotify(QStringLiteral("s1"), type);
    // A student who isn't in the list has no name to announce, so this call must leave no note.
    channel.onAuthorizeAudioNotify(QStringLiteral("unknown"), StreamTypeAudio);
    settle();
    // Comparing the whole list catches a duplicate, a wrong order and a note for the unknown
    // student at once.
    EXPECT_EQ(calls(), (QStringList{"CHAT.sendGiveMicBroadcast(Ann|1)", "CHAT.sendGiveMicBroadcast(Ann|0)"}));
    EXPECT_FALSE(LargeClassStudentInfo::instance()->isTalking(QStringLiteral("s1")));
}

TEST_F(ChatChannelTest, WithoutAViewNothingIsEvaluated)
{
    // A second channel that never gets setAttachView; the fixture's own channel has its view
    // already.
    ChatwebChannel bare;
    qortest::LogCapture log;
    bare.sendNoticeMsg(QStringLiteral("x"));
    bare.unspeakOperate(QStringLiteral("0"), QStringLiteral("enable"));
    bare.StartLogIn(QStringLiteral("http://x/"));
    EXPECT_TRUE(log.contains(QStringLiteral("chat:sendNoticeMsg-attachView is null")));
    EXPECT_TRUE(log.contains(QStringLiteral("chat:unspeakOperate-attachView is null")));
    EXPECT_TRUE(log.contains(QStringLiteral("chat:StartLogIn-attachView is null")));
    EXPECT_EQ(bare.getUnreadMsgNum(), 0);

    // Scripts that name no text of their own leave no blank line in the log.
    LargeClassStudent student;
    student.uid = QStringLiteral("s1");
    student.uname = QStringLiteral("Ann");
    LargeClassStudentInfo::instance()->addStudent(student);
    bare.onAuthorizeAudioNotify(QStringLiteral("s1"), StreamTypeAudio);
    // The same wait as in settle, but with this channel as the timer's context.
    bool ticked = false;
    QTimer::singleShot(1, &bare, [&] { ticked = true; });
    ASSERT_TRUE(waitUntil([&] { return ticked; }));
    EXPECT_TRUE(log.contains(QStringLiteral("chat:onAuthorizeAudioNotify,userid:s1")));
    // A null QString equals an empty one, so this finds a blank message anywhere in the captured
    // log.
    EXPECT_FALSE(log.messages().contains(QString())) << log.text().toStdString();
}

TEST_F(ChatChannelTest, ThePageReachesTheContractButNotTheChannelsHousekeeping)
{
    // The page may call every slot of "chatobj"; clearing the class state or re-adding the
    // objects is the client's own business.
    const struct {
        const char *member;
        const char *type;
    } cases[] = {
        {"onStartConnect", "function"},  {"chatloginResponse", "function"},  {"loginFailed", "function"},
        {"onRecvUnreadMsg", "function"}, {"onScanQRCodeUpload", "function"}, {"reset", "undefined"},
        {"injectObjects", "undefined"},  {"onLoginStateChanged", "undefined"},
    };
    for (const auto &c : cases) {
        // typeof gives "undefined" for a missing member instead of raising an error. If chatobj
        // itself were missing, the expression would raise one, so the "undefined" rows can't pass
        // just because the injection failed.
        const QString script = QStringLiteral("typeof chatobj.%1").arg(QLatin1String(c.member));
        EXPECT_EQ(view.page()->mainFrame()->evaluateJavaScript(script).toString(), QLatin1String(c.type)) << c.member;
    }
}

} // namespace

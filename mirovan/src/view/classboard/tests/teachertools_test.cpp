// The teacher's answers to the students' tool requests and the courseware page commands.
#include "TeacherBoardFixture.h"

#include "adapter/business/HostUrlCenter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "modules/note_board/NoteBoardPanel.h"
#include "model/UserManager.h"
#include "modules/reward/ClassReward.h"
#include "utils/uisettings/UISettings.h"
#include "view/common/ToastTipManager.h"
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "view/dialog/webonlinetestdialog/WebOnlineTestDialog.h"
#include "adapter/webonlinetest/WebOnlineTest.h"
#include "view/headview/OnlineTestDialogDragBar.h"
#include "view/responder/ResponderController.h"
#include "view/responder/ResponderView.h"
#include "view/timer/TeacherTimerController.h"
#include "view/timer/TeacherTimerDialog.h"
#include "model/User.h"
#include "view/classreward/PreviewRewardPlayer.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/PreviewFrame.h"
#include "view/previewframe/tests/SeatFixture.h"
#include "report-sink/ReportSink.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

class TeacherToolsTest : public TeacherBoardFixture
{
protected:
    static void requestState(const QString &version, const QJsonObject &command, const QString &sender)
    {
        emit DefaultImSession::instance()->signal_onRecievedSyncStateRequest(
            QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)), version, sender);
    }
};

} // namespace

TEST_F(TeacherToolsTest, AStateRequestWithoutATimerIsAnsweredWithTheCloseToItsSender)
{
    joinRunningClass({"s1", "s2"});
    ASSERT_EQ(board()->timerController()->dialog(), nullptr);
    // Another version is not handled; a request naming somebody else goes to its sender.
    requestState(QStringLiteral("2.0"), {{"cmd", "sync"}, {"from", "s1"}}, QStringLiteral("s1"));
    requestState(QStringLiteral("1.0"), {{"cmd", "sync"}, {"from", "s1"}}, QStringLiteral("s2"));
    // A request naming nobody would be answered to the whole room.
    requestState(QStringLiteral("1.0"), {{"cmd", "sync"}}, QString());
    const auto closes = commands("timer", QStringLiteral("close"));
    ASSERT_EQ(closes.size(), 1);
    EXPECT_EQ(closes[0].second, "s2");
    EXPECT_EQ(closes[0].first.value("index"), QJsonValue("0"));
}

TEST_F(TeacherToolsTest, ThePageCommandOfTheFrontCoursewareGoesToItsStudent)
{
    joinRunningClass({"s1"});
    qortest::LogCapture log;
    board()->slot_jspenetratecmd(QStringLiteral("doc1"), 2, 1, QStringLiteral("{\"a\":1}"), QStringLiteral("s1"));
    // The page's texts cannot break the log line in two.
    board()->slot_jspenetratecmd(QStringLiteral("doc1\nforged"), 2, 1, QStringLiteral("{}\nforged"), QString());
    EXPECT_TRUE(log.contains("TeacherClassBoard::slot_jspenetratecmd "));
    EXPECT_TRUE(log.contains(" doc1 2 1 {\"a\":1} s1")); // with the target
    EXPECT_TRUE(log.contains(" doc1\\nforged 2 1 {}\\nforged"));
    bool found = false;
    for (const auto &message : sent) {
        const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
        found = found || (json.value("api") == "jspenetrate" && message.second == "s1");
    }
    EXPECT_TRUE(found);
}

TEST_F(TeacherToolsTest, TheResponderButtonMakesOneControllerOnlyInTheRoom)
{
    joinRunningClass({"s1"});
    context()->getRunTimeState()->setInRoom(false);
    emit NotificationCenter::instance()->signal_responderClicked();
    ASSERT_TRUE(qortest::waitUntil(
        [] { return ToastTipManager::instance()->isToastShown(QStringLiteral("memberlistoffline")); }, 20000));
    EXPECT_EQ(board()->responderController(), nullptr);
    context()->getRunTimeState()->setInRoom(true);
    emit NotificationCenter::instance()->signal_responderClicked();
    ASSERT_TRUE(qortest::waitUntil([&] { return board()->responderController() != nullptr; }, 20000));
    ResponderController *first = board()->responderController();
    emit NotificationCenter::instance()->signal_responderClicked();
    QCoreApplication::processEvents();
    EXPECT_EQ(board()->responderController(), first);
}

TEST_F(TeacherToolsTest, TheNoteBoardsModeThenPlaceGoToTheClassAndToAJoiningStudent)
{
    joinRunningClass({"s1"});
    ASSERT_NE(board()->noteBoardPanel(), nullptr);
    emit NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    const auto modes = commands("onlineDoc", QStringLiteral("syncNoteMode"));
    ASSERT_EQ(modes.size(), 1);
    EXPECT_TRUE(modes[0].second.isEmpty());
    EXPECT_EQ(modes[0].first.value("mode").toString(), "2");
    EXPECT_EQ(modes[0].first.value("pw").toString(), QString::number(board()->noteBoardPanel()->width()));
    EXPECT_EQ(modes[0].first.value("sdw").toString(), QString::number(board()->sliderFrame()->width()));
    const auto places = commands("onlineDoc", QStringLiteral("syncNotePos"));
    ASSERT_EQ(places.size(), 1);
    // The mode goes first, so the student sizes the area before placing the panel.
    int modeAt = -1;
    int placeAt = -1;
    for (int i = 0; i < sent.size(); ++i) {
        if (sent[i].first.contains("syncNoteMode") && modeAt < 0)
            modeAt = i;
        if (sent[i].first.contains("syncNotePos") && placeAt < 0)
            placeAt = i;
    }
    EXPECT_LT(modeAt, placeAt);

    sent.clear();
    ASSERT_TRUE(roleboardtest::deliverJoin(board(), "userJoined", roleboardtest::memberMessage("join", "s2", "student")));
    const auto toJoiner = commands("onlineDoc", QStringLiteral("syncNoteMode"));
    ASSERT_EQ(toJoiner.size(), 1);
    EXPECT_EQ(toJoiner[0].second, "s2");
    EXPECT_EQ(commands("onlineDoc", QStringLiteral("syncNotePos")).size(), 1);
}

// Opened, the teacher's note board has a size of its own: a drawing area as wide as the panel,
// twenty panel heights tall, on the page the students show (1). Unsized, the drawing area was
// refused and a pen stroke drew nothing.
TEST_F(TeacherToolsTest, TheOpenedNoteBoardIsSizedBeforeItsDocumentIsShown)
{
    joinRunningClass({"s1"});
    NoteBoardPanel *panel = board()->noteBoardPanel();
    ASSERT_NE(panel, nullptr);
    emit NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    EXPECT_GT(panel->canvasWidth(), 0);
    EXPECT_GT(panel->height(), NoteBoardPanel::kHeaderHeight);
    EXPECT_EQ(panel->drawBoardFrame()->width(), panel->width());
    EXPECT_EQ(panel->drawBoardHeight(), panel->height() * 20);
    EXPECT_LE(panel->width() * 3, board()->width());
    const QString doc = panel->getCurrentDocId().isEmpty() ? panel->getPendingDocId() : panel->getCurrentDocId();
    EXPECT_TRUE(doc.startsWith("note_")) << doc.toStdString();
    const auto modes = commands("onlineDoc", QStringLiteral("syncNoteMode"));
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes[0].first.value("ph").toString(), QString::number(panel->height()));
    EXPECT_EQ(modes[0].first.value("pch").toString(), QString::number(panel->drawBoardHeight()));
}

// The teacher's "+1" plays over the rewarded student's camera seat, one that carries his sound too.
TEST_F(TeacherToolsTest, TheRewardCountPlaysOverACameraSeatWithSound)
{
    joinRunningClass({"s1"}, "smallClass");
    User *user = UserManager::instance()->getUserById(QStringLiteral("s1"));
    ASSERT_NE(user, nullptr);
    seattest::ScriptedPlayer player(QStringLiteral("stream-s1"));
    PreviewVideoHolder *seat =
        board()->actorsPreviewFrame()->addActorPreview(user, &player, VideoSourceRemotePlayer, StreamTypeVideoAudio);
    ASSERT_NE(seat, nullptr);
    ASSERT_NE(seat->previewFrame(), nullptr);
    emit context()->getClassReward()->onRewardFired({QStringLiteral("s1")}, 1, QStringLiteral("1"));
    EXPECT_NE(seat->previewFrame()->foregroundFrame()->findChild<PreviewRewardPlayer *>(), nullptr);
}

TEST_F(TeacherToolsTest, ARefusedRewardTellsTheTeacherWhyAndUnknownRefusalsShowNothing)
{
    joinRunningClass({"s1"});
    ClassReward *reward = context()->getClassReward();
    ASSERT_NE(reward, nullptr);
    answerer->texts.clear();
    emit reward->onSendRewardFailed(ClassReward::RewardUnknownUser);
    emit reward->onSendRewardFailed(ClassReward::RewardMaxReached);
    // The tip opens on a later turn of the event loop, not inside the caller.
    EXPECT_TRUE(answerer->texts.isEmpty());
    const QStringList expected{UISettings::instance()->getString(QStringLiteral("classreward_max_reward"))};
    EXPECT_TRUE(QTest::qWaitFor([&] { return answerer->texts == expected; }, 20000))
        << answerer->texts.join(" | ").toStdString();
}

// The reward-all pop view's request: an empty list asks for nothing; a refused one is logged with
// its code, and the teacher still gets the refusal's tip.
TEST_F(TeacherToolsTest, ARewardToEveryoneThatIsRefusedIsLoggedWithItsCode)
{
    joinRunningClass({"s1"});
    ClassReward *reward = context()->getClassReward();
    ASSERT_NE(reward, nullptr);
    answerer->texts.clear();
    qRegisterMetaType<ClassReward::ClassRewardErrorCode>();
    QSignalSpy refused(reward, &ClassReward::onSendRewardFailed);
    qortest::LogCapture log;
    board()->playClassRewardList({}, 2);
    EXPECT_EQ(refused.count(), 0);
    EXPECT_FALSE(log.contains("onClickClassRewardButton"));

    // No count to give: the business request is not made, which counts as a network refusal.
    board()->playClassRewardList({QStringLiteral("s1")}, 0);
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).value<ClassReward::ClassRewardErrorCode>(), ClassReward::RewardNetError);
    EXPECT_TRUE(log.contains("--[ERROR] onClickClassRewardButton: " + QString::number(ClassReward::RewardNetError)))
        << log.text().toStdString();
    const QStringList expected{UISettings::instance()->getString(QStringLiteral("classreward_neterror"))};
    EXPECT_TRUE(QTest::qWaitFor([&] { return answerer->texts == expected; }, 20000))
        << answerer->texts.join(" | ").toStdString();
}

// A refusal the business service reports from inside a network reply's signal returns to it at
// once: the modal tip's own event loop must not run while the reply is still being handled (the
// reply, finished and deleted meanwhile, would be used after it is gone).
TEST_F(TeacherToolsTest, ANetErrorTipDoesNotHoldUpTheReplyThatReportedIt)
{
    joinRunningClass({"s1"});
    ClassReward *reward = context()->getClassReward();
    ASSERT_NE(reward, nullptr);
    answerer->texts.clear();
    QSignalSpy popped(NotificationCenter::instance(), &NotificationCenter::signal_showPopWindow);
    emit reward->onSendRewardFailed(ClassReward::RewardNetError);
    EXPECT_EQ(popped.count(), 0);
    EXPECT_TRUE(answerer->texts.isEmpty());
    const QStringList expected{UISettings::instance()->getString(QStringLiteral("classreward_neterror"))};
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer->texts == expected && popped.count() == 2; }, 20000))
        << answerer->texts.join(" | ").toStdString();
    EXPECT_TRUE(popped.at(0).at(1).toBool());
    EXPECT_FALSE(popped.at(1).at(1).toBool());
}

// The tool case's quiz and red-envelope buttons and a quiz started from the teacher's app open the
// teacher's page in the quiz window; values cannot add query items.
TEST_F(TeacherToolsTest, TheQuizAndRedEnvelopeButtonsOpenTheTeachersPageInTheQuizWindow)
{
    joinRunningClass({"s1", "s2"}, "smallClass");
    ASSERT_EQ(context()->getClassMode(), 4);
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy groupDialogClosed(hub, &NotificationCenter::signal_closeGroupManagerDiaglog);

    // Without a quiz address nothing opens.
    board()->openOnlineTest();
    EXPECT_EQ(board()->onlineTestDialog(), nullptr);

    context()->setConfigValue("onlinetestUrl", "https://quiz.example/t");
    context()->setConfigValue("interactionHtmlUrl", "https://rp.example");
    emit hub->signal_onlineTest(); // queued to the board by the classroom page
    ASSERT_TRUE(QTest::qWaitFor([&] { return board()->onlineTestDialog() != nullptr; }, 20000));
    QPointer<WebOnlineTestDialog> quiz = board()->onlineTestDialog();
    EXPECT_TRUE(quiz->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(quiz->url().startsWith("https://quiz.example/t?deviceName=pc&classType="));
    EXPECT_TRUE(quiz->url().contains("&userRole=teacher&"));
    EXPECT_TRUE(quiz->url().endsWith(QStringLiteral("&onlinecnt=%1&from=new&source=1")
                                         .arg(UserManager::instance()->getUserIds().size())));

    // A quiz from the app: its answer is one query value; a second start while it opens is dropped.
    board()->closeOnlineTestDialog(true);
    board()->onOnlineTestStartFromApp("1", "A&rightAnswer=B");
    QPointer<WebOnlineTestDialog> fromApp = board()->onlineTestDialog();
    ASSERT_FALSE(fromApp.isNull());
    EXPECT_TRUE(fromApp->url().endsWith("&source=2&questionType=1&rightAnswer=A%26rightAnswer%3DB"));
    board()->onOnlineTestStartFromApp("2", "C");
    EXPECT_EQ(board()->onlineTestDialog(), fromApp.data());
    // A test started from another of the teacher's clients closes this one, silently.
    emit board()->webOnlineTest()->signal_closeDialog_from_web(3, QString());
    EXPECT_EQ(board()->onlineTestDialog(), nullptr);
    EXPECT_TRUE(fromApp->isSilentClose());

    // The red envelope replaces the open quiz window.
    board()->OpenNormalRedPacket(1);
    QPointer<WebOnlineTestDialog> redPacket = board()->onlineTestDialog();
    ASSERT_FALSE(redPacket.isNull());
    EXPECT_EQ(redPacket->url(), QStringLiteral("https://rp.example/view/redPacket.html?studentNum=%1&from=1&packetType=1")
                                    .arg(UserManager::instance()->getUserIds().size()));
    EXPECT_GE(groupDialogClosed.count(), 2);
}

// The red-envelope commands of the class: a score and the stop reach the teacher's page, each known
// command is reported with its interaction, and the start's report waits for its page to close.
TEST_F(TeacherToolsTest, RedEnvelopeCommandsReachThePageAndAreReportedOnceHandled)
{
    joinRunningClass({"s1", "s2"}, "smallClass");
    qortest::ReportSink sink;
    ASSERT_TRUE(sink.start());
    context()->setConfigValue("reportServerUrl", sink.lineUrl(0));
    context()->setConfigValue("reportServerUrlbackup", sink.lineUrl(1));
    HostUrlCenter::instance()->changeLineManually("reportServerUrl", false);
    context()->setConfigValue("interactionHtmlUrl", "https://rp.example");
    WebOnlineTest *quiz = board()->webOnlineTest();
    ASSERT_NE(quiz, nullptr);
    QSignalSpy toPage(quiz, &WebOnlineTest::signal_ReportRedPacketCallback);
    const auto text = [](const QJsonObject &command) {
        return QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
    };
    const auto reports = [&](const char *subopt) {
        QList<qortest::Beacon> found;
        for (const qortest::Beacon &beacon : sink.beacons())
            if (beacon.value("opt") == "redpk_interaction" && beacon.value("subopt") == subopt)
                found << beacon;
        return found;
    };

    // An unknown command reaches neither the page nor the report.
    board()->onReceivedRedPacketCmd(text({{"cmd", "shuffleRP"}}), "1.0");
    EXPECT_EQ(toPage.count(), 0);

    struct Case
    {
        QJsonObject command;
        QString callback;
        QString pageText;
        const char *event;
        const char *mode;
        const char *id;
    };
    const Case cases[] = {
        {{{"cmd", "reportRP"}, {"args", QJsonObject{{"userName", "Ann"}, {"score", 15}, {"interactionId", 0}}}},
         quiz->redPacketReportCallback(), R"({"score":"15","userName":"Ann"})", "recv_report", "2", "0"},
        {{{"cmd", "closeRP"}, {"args", QJsonObject{{"interactionId", 4}, {"mode", 1}}}},
         quiz->redPacketStopCallback(), QString(), "recv_close", "1", "4"},
    };
    for (const Case &c : cases) {
        toPage.clear();
        board()->onReceivedRedPacketCmd(text(c.command), "1.0");
        ASSERT_EQ(toPage.count(), 1) << c.event;
        EXPECT_EQ(toPage.at(0).at(0).toString(), c.callback) << c.event;
        EXPECT_EQ(toPage.at(0).at(1).toString(), c.pageText) << c.event;
        ASSERT_TRUE(sink.waitFor([&](const QList<qortest::Beacon> &) { return !reports(c.event).isEmpty(); }, 20000))
            << c.event;
        const qortest::Beacon report = reports(c.event).first();
        EXPECT_EQ(report.value("opt_mode"), c.mode) << c.event;
        EXPECT_EQ(report.value("subopt_id"), c.id) << c.event;
        EXPECT_EQ(report.value("subopt_data"), text(c.command)) << c.event;
        EXPECT_EQ(report.value("subopt_error"), "success") << c.event;
    }

    // A start from the teacher's app opens the page; a command handled while it is open is reported
    // first, the start only once the page has closed.
    const QJsonObject start{{"cmd", "startRP"}, {"args", QJsonObject{{"interactionId", 9}}}};
    board()->onReceivedRedPacketCmd(text(start), "1.0");
    QPointer<WebOnlineTestDialog> page = board()->onlineTestDialog();
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page->url().contains("&from=2&"));
    const QJsonObject marker{{"cmd", "reportRP"}, {"args", QJsonObject{{"userName", "Bo"}, {"interactionId", 7}}}};
    board()->onReceivedRedPacketCmd(text(marker), "1.0");
    ASSERT_TRUE(sink.waitFor([&](const QList<qortest::Beacon> &) {
        for (const qortest::Beacon &beacon : reports("recv_report"))
            if (beacon.value("subopt_id") == "7")
                return true;
        return false;
    }, 20000));
    EXPECT_TRUE(reports("open_page").isEmpty());
    // The board's tests run without a browser, which would answer the page's close: the page says so itself.
    emit page->signal_closed();
    ASSERT_TRUE(sink.waitFor([&](const QList<qortest::Beacon> &) { return !reports("open_page").isEmpty(); }, 20000));
    const qortest::Beacon opened = reports("open_page").first();
    EXPECT_EQ(opened.value("opt_mode"), "1");
    EXPECT_EQ(opened.value("subopt_id"), "9");
    EXPECT_EQ(opened.value("subopt_data"), text(start));
}

// Another client may send the red envelope's numbers as decimal texts: the score and the
// interaction keep their values on the page and in the report.
TEST_F(TeacherToolsTest, RedEnvelopeNumbersSentAsTextsKeepTheirValues)
{
    joinRunningClass({"s1"}, "smallClass");
    qortest::ReportSink sink;
    ASSERT_TRUE(sink.start());
    context()->setConfigValue("reportServerUrl", sink.lineUrl(0));
    context()->setConfigValue("reportServerUrlbackup", sink.lineUrl(1));
    HostUrlCenter::instance()->changeLineManually("reportServerUrl", false);
    WebOnlineTest *quiz = board()->webOnlineTest();
    ASSERT_NE(quiz, nullptr);
    QSignalSpy toPage(quiz, &WebOnlineTest::signal_ReportRedPacketCallback);
    const auto text = [](const QJsonObject &command) {
        return QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
    };
    const struct
    {
        QJsonObject args;
        QString pageText;
        const char *mode;
        const char *id;
    } cases[] = {
        {{{"userName", "Cy"}, {"score", "15"}, {"interactionId", "4"}}, R"({"score":"15","userName":"Cy"})", "1", "4"},
        {{{"userName", "Di"}, {"score", "20"}, {"interactionId", "0"}}, R"({"score":"20","userName":"Di"})", "2", "0"},
    };
    for (const auto &c : cases) {
        const QString command = text({{"cmd", "reportRP"}, {"args", c.args}});
        toPage.clear();
        board()->onReceivedRedPacketCmd(command, "1.0");
        ASSERT_EQ(toPage.count(), 1) << c.id;
        EXPECT_EQ(toPage.at(0).at(1).toString().toStdString(), c.pageText.toStdString());
        qortest::Beacon report;
        ASSERT_TRUE(sink.waitFor([&](const QList<qortest::Beacon> &beacons) {
            for (const qortest::Beacon &beacon : beacons)
                if (beacon.value("subopt") == "recv_report" && beacon.value("subopt_data") == command) {
                    report = beacon;
                    return true;
                }
            return false;
        }, 20000)) << c.id;
        EXPECT_EQ(report.value("opt_mode").toStdString(), c.mode) << c.id;
        EXPECT_EQ(report.value("subopt_id").toStdString(), c.id) << c.id;
    }
}

// The received command is an outside text: a line break in it must not split or forge a log line.
TEST_F(TeacherToolsTest, AReceivedRedEnvelopeCommandIsLoggedOnOneLine)
{
    joinRunningClass({"s1"}, "smallClass");
    qortest::LogCapture log;
    board()->onReceivedRedPacketCmd(QStringLiteral("{\"cmd\":\"shuffleRP\",\n\"args\":{}}"),
                                    QStringLiteral("1.0\nTeacherClassBoard::forged"));
    const QStringList lines = log.messagesWith(QStringLiteral("TeacherClassBoard::onReceivedRedPacketCmd"));
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines)
        EXPECT_FALSE(qortest::hasControlCharacter(line)) << line.toStdString();
}

// Outside the small and the large class the quiz button opens nothing, yet the click is reported
// like the board's other tool clicks: a key tip of the module "common".
TEST_F(TeacherToolsTest, AQuizClickOutsideTheSmallAndLargeClassIsStillReportedAsACommonKeyTip)
{
    joinRunningClass({"s1"}, "1vs1");
    ASSERT_EQ(context()->getClassMode(), 1);
    qortest::ReportSink sink;
    ASSERT_TRUE(sink.start());
    context()->setConfigValue("reportServerUrl", sink.lineUrl(0));
    context()->setConfigValue("reportServerUrlbackup", sink.lineUrl(1));
    HostUrlCenter::instance()->changeLineManually("reportServerUrl", false);
    context()->setConfigValue("onlinetestUrl", "https://quiz.example/t");
    board()->openOnlineTest();
    EXPECT_EQ(board()->onlineTestDialog(), nullptr);
    qortest::Beacon tip;
    ASSERT_TRUE(sink.waitFor([&](const QList<qortest::Beacon> &beacons) {
        for (const qortest::Beacon &beacon : beacons)
            if (beacon.value("code") == "78") {
                tip = beacon;
                return true;
            }
        return false;
    }, 20000));
    EXPECT_EQ(tip.value("opt").toStdString(), "key_tip");
    EXPECT_EQ(tip.value("module").toStdString(), "common");
    EXPECT_EQ(tip.value("subopt").toStdString(), "OnlineTest_Click");
    EXPECT_EQ(tip.value("classtype").toStdString(), "largeclass");
    EXPECT_EQ(tip.value("extra").toStdString(), "OnlineTest_Click");
}

// The ranking model and page object, and the member tab button.
#include "view/chatviews/tests/ChatTestSupport.h"

#include "adapter/imsession/NotificationCenter.h"
#include "model/UserManager.h"
#include "view/memberlist/StudentRankWebView.h"
#include "view/memberlist/TabBtnMemberListView.h"

#include "ChatPageServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Works on the process-wide StudentRankDatas singleton, so rows and listening left by one test
// would reach the next unless they are stopped after each.
class StudentRankTest : public chattest::ChatFixture
{
protected:
    void TearDown() override
    {
        // Stopped before the base fixture is torn down; stop() empties the ranking and ends its
        // reaction to NotificationCenter.
        StudentRankDatas::instance()->stop();
        ChatFixture::TearDown();
    }
    // Decodes the same JSON text that the page gets, afresh on each call. Text without a "list"
    // array gives an empty array as well.
    QJsonArray list() { return QJsonDocument::fromJson(StudentRankDatas::instance()->details().toUtf8()).object().value("list").toArray(); }
};

TEST_F(StudentRankTest, RewardsNeverGoDownAndOnlyKnownUsersAreListed)
{
    // Ids must be registered before their updates arrive to be listed; "stranger" is left out here
    // on purpose. The creation order 2a, 10, 1b differs from the expected row order 10, 1b, 2a,
    // which is the text order of the ids.
    for (const char *id : {"2a", "10", "1b"})
        UserManager::instance()->getOrCreateUserState(QString::fromLatin1(id));
    StudentRankDatas *ranks = StudentRankDatas::instance();
    ranks->start();
    // A second start() must not connect again, otherwise the seven emits below would be counted as
    // fourteen.
    ranks->start();
    QSignalSpy changed(ranks, &StudentRankDatas::notifyRewardChanged);
    NotificationCenter *center = NotificationCenter::instance();
    emit center->signal_studentRankUpdatedUser("2a", "http://a/2a.png", "Ann", 1);
    emit center->signal_studentRankUpdatedScore("2a", 5);
    // The rewards sent for "2a" run 1, 5, 3, 7, and the row ends at the highest, 7.
    emit center->signal_studentRankUpdatedScore("2a", 3);
    // The empty avatar address leaves the earlier one in place, while the new name replaces "Ann".
    emit center->signal_studentRankUpdatedUser("2a", "", "Anne", 7);
    emit center->signal_studentRankUpdatedScore("10", 2);
    emit center->signal_studentRankUpdatedScore("1b", 4);
    emit center->signal_studentRankUpdatedScore("stranger", 9);
    // Each of the seven emits notifies, including the lower score and the one for the unlisted
    // "stranger".
    EXPECT_EQ(changed.count(), 7); // connected once
    const QJsonArray rows = list();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).toObject().value("uid").toString(), "10");
    EXPECT_EQ(rows.at(1).toObject().value("uid").toString(), "1b");
    const QJsonObject ann = rows.at(2).toObject();
    EXPECT_EQ(ann.value("uname").toString(), "Anne");
    EXPECT_EQ(ann.value("avatar").toString(), "http://a/2a.png");
    EXPECT_EQ(ann.value("reward").toInt(), 7);
    // A user known only from a score is still listed, with an empty name.
    EXPECT_EQ(rows.at(0).toObject().value("uname").toString(), "");

    // Stopping clears the rows and makes later updates go unheard. The next start() begins from
    // nothing: only "10", updated after it, is listed again, although all three users are still
    // registered.
    ranks->stop();
    EXPECT_TRUE(list().isEmpty());
    emit center->signal_studentRankUpdatedScore("10", 2);
    EXPECT_TRUE(list().isEmpty());
    ranks->start();
    emit center->signal_studentRankUpdatedScore("10", 2);
    EXPECT_EQ(list().size(), 1);
}

TEST_F(StudentRankTest, ThePageReadsTheRankingAndIsToldOfChanges)
{
    UserManager::instance()->getOrCreateUserState("s1");
    StudentRankDatas::instance()->start();
    StudentRankFrame frame;
    frame.reload(); // nothing to load yet
    frame.loadUrl(QStringLiteral("about:blank"));
    WebKitFrame *page = frame.webView()->page()->mainFrame();
    // The page's own rewardChanged callback counts how often it is told, so the test can read the
    // count back from script.
    frame.webView()->setHtml(QStringLiteral("<script>var told=0;window.clientAdapter={rewardChanged:function(){told++;}};</script>"),
                             QUrl(QStringLiteral("about:blank")));
    StudentRankWebAdapter *adapter = frame.webAdapter();
    adapter->listenOrNotify(); // starts listening, tells nothing
    EXPECT_EQ(page->evaluateJavaScript("told").toInt(), 0);
    emit NotificationCenter::instance()->signal_studentRankUpdatedScore("s1", 3);
    EXPECT_EQ(page->evaluateJavaScript("told").toInt(), 1);
    // Once listening, the same call tells the page directly, without any change in the model: the
    // count goes from 1 to 2.
    adapter->listenOrNotify();
    EXPECT_EQ(page->evaluateJavaScript("told").toInt(), 2);
    // The match includes the space after the colon, so it depends on the JSON being written in
    // indented form; compact output would not contain it.
    EXPECT_TRUE(adapter->getStudentRankDetails().contains("\"reward\": 3"));
}

TEST_F(StudentRankTest, AFinishedLoadHasThePageToldOfTheRankingSecondsLater)
{
    qortest::ChatPageServer pages;
    ASSERT_TRUE(pages.start());
    UserManager::instance()->getOrCreateUserState("s1");
    StudentRankDatas::instance()->start();
    StudentRankFrame frame;
    // Any page of the loopback server; its ranking callback is put in once it has loaded.
    auto loadAndWatch = [&](int load) {
        // The number in the query gives each load its own address.
        frame.loadUrl(pages.url(QStringLiteral("127.0.0.1"), QStringLiteral("index.html?load=%1").arg(load)));
        QSignalSpy finished(frame.webView(), &WebKitView::loadFinished);
        ASSERT_TRUE(qortest::waitUntil([&] { return !finished.isEmpty(); }));
        ASSERT_TRUE(finished.first().at(0).toBool());
        // Every load brings a fresh window object, so the callback has to be put in again and its
        // count starts at 0.
        frame.webView()->page()->mainFrame()->evaluateJavaScript(
            QStringLiteral("var told=0;window.clientAdapter={rewardChanged:function(){told++;}};"));
    };
    auto told = [&frame] { return frame.webView()->page()->mainFrame()->evaluateJavaScript("told").toInt(); };

    // The first load only starts listening, a moment after it finished: changes then reach the page.
    loadAndWatch(1);
    NotificationCenter *center = NotificationCenter::instance();
    // The moment at which listening begins is not known, so the score is emitted again on every
    // poll until one emit gets through.
    ASSERT_TRUE(qortest::waitUntil(
        [&] {
            emit center->signal_studentRankUpdatedScore("s1", 1);
            return told() > 0;
        },
        10000));
    // A later load has the page read the ranking again a moment after it finished, unasked.
    loadAndWatch(2);
    // Nothing has been emitted since this load, so the count can rise to 1 only through the
    // delayed notification.
    EXPECT_EQ(told(), 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return told() == 1; }, 10000));
}

TEST_F(StudentRankTest, TheRankingAddressWithItsTokenReachesNoLogLine)
{
    // Capturing starts before the frame exists, so lines from its construction and first load are
    // included.
    qortest::LogCapture log;
    StudentRankFrame frame;
    frame.loadUrl(QStringLiteral("http://127.0.0.1:9/zh/rank?lesson=c1_7&token=rank-secret-77&userid=t1&lang=zh&pcnewarch=1"));
    // The load does not have to succeed; it is enough that the address with the token has been
    // requested.
    ASSERT_TRUE(qortest::waitUntil([&] { return !frame.webView()->page()->mainFrame()->requestedUrl().isEmpty(); }));
    frame.reload();
    frame.clearPage();
    // Proves that the capture really received the frame's lines; without it the check for the
    // missing token would also pass on an empty log.
    ASSERT_TRUE(log.contains(QStringLiteral("StudentRankFrame::reload")));
    EXPECT_FALSE(log.text().contains(QStringLiteral("rank-secret-77")));
}

TEST_F(StudentRankTest, TheMemberTabCarriesCountSelectionAndRedDot)
{
    TabBtnMemberListView tab;
    tab.setText("x");
    // The button is created by setup(), so both setters have to cope with its absence.
    tab.setRedDotVisible(true); // before setup: nothing there
    EXPECT_EQ(tab.button(), nullptr);
    tab.setup();
    // Neither earlier call is remembered: the text is the zero count instead of "x", and the red
    // dot starts hidden.
    EXPECT_EQ(tab.button()->text(), "Students(0)");
    EXPECT_TRUE(tab.redDot()->isHidden());
    QSignalSpy clicked(&tab, &TabBtnMemberListView::sigMemberlistTabClicked);
    tab.button()->click();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_TRUE(clicked.at(0).at(0).toBool());
    tab.setSelected(true);
    EXPECT_TRUE(tab.isSelected());
    EXPECT_EQ(tab.button()->styleSheet(), "QPushButton {color:rgba(82,128,251,255)};");
    tab.setSelected(false);
    EXPECT_EQ(tab.button()->styleSheet(), "QPushButton {color:#ffffff};");
    tab.setRedDotVisible(true);
    // The tab itself is never shown, so isVisible() would be false for the dot in any case;
    // isHidden() reflects the dot's own state.
    EXPECT_FALSE(tab.redDot()->isHidden());
}

} // namespace

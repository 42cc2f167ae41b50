// The classic window's gifts against the legacy web peer: the catalogue and its pictures in the
// per-user folder, the reward check per teacher, presents charged with the login cookie, and the
// gift lines with their lanes (a fourth gift waits).
#include "MainWndTestSupport.h"

#include "windows/CMainWnd.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/Utilities.h"
#include "dialogs/CGiftWnd.h"
#include "store/CSqliteMgr.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIManager.h"
#include "duilib/UIRichEdit.h"
#include "duilib/testing/SkinHarness.h"
#include "win/WinUser.h"
#include "win32/msg/Messages.h"

#include "LegacyRewardService.h"
#include "LegacyWebServer.h"

#include "ChildTestRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include <functional>

#include <gtest/gtest.h>

using namespace tessaly;
using qortest::LegacyRewardService;
using qortest::LegacyWebServer;
using qortest::TestHttpServer;

namespace {

// One name fills both screenName and userName, so a check on shown text does not depend on which
// of the two the window prints. The role is narrowed to 8 bits; the cases pass 1 for students and
// 3 for teachers.
UserInfo someone(std::uint32_t id, int role, const QString &name)
{
    UserInfo u;
    u.userId = id;
    u.role = std::uint8_t(role);
    u.screenName = CString(name);
    u.userName = CString(name);
    return u;
}

// Runs the window against a reward service that answers on the base's web_. A case drives the
// window with messages through send and reads the outcome from the window's gift list and queue,
// the chat output, the log and the service's own counts.
class CMainWndGiftsTest : public mainwndtest::ClassicWindowTest
{
protected:
    // These values come back in the cases: user 1001 is the giver of the presents, proxyId 8001 is
    // expected as classTimeId in the present request, and LRTQUSS is the part of the cookie looked
    // for in the request headers. The database is opened under the same user id, so gifts can be
    // stored and read back.
    void prepare(CGlobalContext &context) override
    {
        service_ = std::make_unique<LegacyRewardService>(web_);
        context.userInfo() = someone(1001, 1, "student");
        context.roomInfo().proxyId = 8001;
        context.setCookieString(CString(L"LRTQUSS=student-session; other=1"));
        CSqliteMgr::instance()->open(1001);
    }
    void receiveGift(const UserInfo &from, std::uint16_t gift, std::uint16_t count)
    {
        // The record is made on the heap and not released here; its pointer travels in LPARAM, so
        // the test must not touch it after the send.
        auto *r = new GiftRecord();
        r->user = from;
        r->giftId = gift;
        r->count = count;
        send(WM_USER_GIFT, 0, LPARAM(r));
    }
    QString outputText()
    {
        // The cast is unchecked: the skin must hold a rich edit named OutputEdit, or this call
        // fails before any expectation is reached.
        return static_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"))->editor()->toPlainText();
    }
    QString giftFolder() const { return QString::fromStdWString(getAppDataDir()) + "Gift"; }

    std::unique_ptr<LegacyRewardService> service_;
};

} // namespace

TEST_F(CMainWndGiftsTest, TheCatalogueIsStoredAndItsPicturesLandInThePerUserFolderOnly)
{
    // The third picture name is "..", which joined to the gift folder would mean its parent. The
    // prices are whole numbers, so the reply also covers a price that arrives as an integer.
    QList<LegacyRewardService::Gift> gifts = {{1, "鲜花", 1, "rose.png"}, {2, "掌声", 5, "clap.png"},
                                              {3, "坏名字", 2, ".."}};
    service_->setGifts(gifts);
    // The catalogue is complete when send returns, which is why its size is asserted at once. The
    // pictures arrive later and need the wait further down.
    send(2055, 0, 0);
    ASSERT_EQ(window_->gifts().size(), 3u);
    EXPECT_DOUBLE_EQ(window_->gifts()[1].gift_dbPrice, 5.0) << "an integer price";
    // Gift 2 is read back through the database, not from the window's list, so this proves the
    // store and not just the parse.
    GiftInfo stored;
    ASSERT_TRUE(CSqliteMgr::instance()->GetGiftInfo(stored, 2));
    EXPECT_EQ(stored.gift_name, CString(L"掌声"));
    // The run goes one picture after another: both ".." entries fail last.
    ASSERT_TRUE(mainwndtest::waitFor([&] { return QFile::exists(giftFolder() + "/rose.png") && QFile::exists(giftFolder() + "/clap.png")
                                       && newLog().count("DownLoad Gift Image error code") == 2; }))
        << newLog().toStdString();
    EXPECT_EQ(QDir(giftFolder()).entryList(QDir::Files).size(), 2) << "the \"..\" picture wrote nothing";
    const QString program = QString::fromStdWString(getModuleDir());
    for (const QString &written : {program + "rose.png", program + "Skin/Gift/rose.png", program + "Skin/Gift/clap.png"})
        EXPECT_FALSE(QFile::exists(written)) << written.toStdString() << ": the program folder is never written";
    // A picture saved under the name ".." would end up beside the gift folder, so the parent is
    // searched for stray images too.
    EXPECT_TRUE(QDir(giftFolder() + "/..").entryList({"*.png"}, QDir::Files).isEmpty());

    // Unchanged gifts are stored again but fetch no pictures. The server notes a request after
    // the client has seen its end, so the count is taken once all six (each gift's animation and
    // picture) are noted.
    ASSERT_TRUE(mainwndtest::waitFor([&] { return web_.plain().requests().size() == 6; }))
        << web_.plain().requests().size();
    // Three gifts at two requests each make six. The catalogue request is not part of this count,
    // so after the second 2055 an equal number means that no picture was fetched again.
    const int fetched = web_.plain().requests().size();
    send(2055, 0, 0);
    // Lets work that is still queued run first; otherwise a late picture request could start after
    // the comparison and go unnoticed.
    duitest::settle();
    EXPECT_EQ(window_->gifts().size(), 3u);
    EXPECT_EQ(web_.plain().requests().size(), fetched);
}

TEST_F(CMainWndGiftsTest, TheRewardAnswerIsKeptPerTeacher)
{
    // A teacher's true reward answer is kept for the rest of the process: the case runs in a child
    // process of its own, where no earlier answer is kept.
    if (!qortest::runningAsTestChild()) {
        // The parent only starts this same case in the child and returns. In the child
        // runningAsTestChild() is true, so it passes this block and runs the steps below.
        qortest::runCurrentTestInChild();
        return;
    }
    DuiLib::CControlUI *check = control(L"GiftCheck");
    ASSERT_NE(check, nullptr);
    // Has to stand before the listing, because listing a teacher is what makes the window ask the
    // service about him.
    service_->setRewardable(50, true);
    listMembers({someone(50, 3, "first")});
    EXPECT_TRUE(check->IsEnabled());
    // The same teacher is listed a second time; the count of checks staying at 1 shows that the
    // answer came from memory and not from the service.
    listMembers({someone(50, 3, "first")});
    EXPECT_EQ(service_->rewardChecks(50), 1) << "a yes is kept";

    // The first teacher leaves and another, who may not be rewarded, comes.
    auto presence = [&](WPARAM kind, const UserInfo &u) {
        auto *r = new PresenceRecord();
        r->user = u;
        send(WM_USER_PRESENCE, kind, LPARAM(r));
    };
    // The leave goes first, so teacher 60 is the only one present when the box is decided again.
    // With the order turned round, the yes for 50 could still apply.
    presence(806, someone(50, 3, "first"));
    presence(805, someone(60, 3, "second"));
    EXPECT_EQ(service_->rewardChecks(60), 1) << "asked for himself, not answered by the first one's yes";
    EXPECT_FALSE(check->IsEnabled());
}

TEST_F(CMainWndGiftsTest, APresentIsChargedWithTheCookieAndShownAsALine)
{
    service_->setRewardable(50, true);
    // The gift request names no receiver. The window takes the listed teacher, which is why
    // receiverId is expected to be 50.
    listMembers({someone(50, 3, "teacher")});
    send(2055, 0, 0);
    auto present = [&](std::uint16_t gift, std::uint16_t count) {
        auto *r = new GiftRequestRecord();
        // The giver is the logged-in user from prepare, hence "student" at the start of the
        // expected line.
        r->user = CGlobalContext::instance()->userInfo();
        r->giftId = gift;
        r->count = count;
        send(2052, 0, LPARAM(r));
    };
    present(2, 3);
    ASSERT_EQ(service_->presents().size(), 1);
    const QUrlQuery taken = service_->presents()[0];
    EXPECT_EQ(taken.queryItemValue("receiverId"), "50");
    EXPECT_EQ(taken.queryItemValue("classTimeId"), "8001");
    EXPECT_EQ(taken.queryItemValue("count"), "3");
    EXPECT_DOUBLE_EQ(service_->balance(), 85.0);
    EXPECT_TRUE(outputText().contains("student 送出 3个掌声")) << outputText().toStdString();
    // An accepted present is counted in the same queue as gifts received from others, and it stays
    // counted after its line is shown.
    EXPECT_EQ(window_->queuedGifts(), 1u);
    EXPECT_FALSE(newLog().contains("student-session")) << "the cookie is never logged";
    // Requests that carried no cookie are passed over; those that did must hold this session.
    for (const QByteArray &header : service_->cookieHeaders())
        if (!header.isEmpty())
            EXPECT_TRUE(header.contains("LRTQUSS=student-session"));

    // Another session's cookie: refused by the service, nothing shown.
    CGlobalContext::instance()->setCookieString(CString(L"LRTQUSS=someone-else"));
    // The cookie is read anew for each present, so the change above already applies here. The
    // queue count below stays at 1 because a refused present is not added.
    present(1, 1);
    EXPECT_EQ(service_->refusedPresents(), 1);
    EXPECT_EQ(window_->queuedGifts(), 1u);
    EXPECT_TRUE(newLog().contains("Error : Request for presentGift, parse Json item 'message' failed, message=not logged in"));
}

TEST_F(CMainWndGiftsTest, AReplyThatIsNotJsonIsLoggedAndChangesNothing)
{
    DuiLib::CControlUI *check = control(L"GiftCheck");
    ASSERT_NE(check, nullptr);
    // Each row has the path to spoil, the name the log line uses for that request, and the action
    // that makes the window send it.
    const struct {
        const char *path;
        const char *what;
        std::function<void()> call;
    } cases[] = {
        {"/ajax/liveReward/giftList", "Gift", [&] { send(2055, 0, 0); }},
        {"/ajax/liveReward/presentGift", "presentGift",
         [&] {
             auto *r = new GiftRequestRecord();
             r->user = CGlobalContext::instance()->userInfo();
             r->giftId = 1;
             r->count = 1;
             send(2052, 0, LPARAM(r));
         }},
        // A teacher no other case has asked about, so no kept answer stands in for the request.
        {"/ajax/liveReward/getTeacherRewardAuthentication", "getTeacherRewardAuthentication",
         [&] { listMembers({someone(91, 3, "teacher")}); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // The new route replaces the service's answer for this path. The object is never closed,
        // so parsing fails even though the text begins with a success of true.
        web_.route(c.path, TestHttpServer::Response::ok("{\"success\": true,", "application/json"));
        c.call();
        EXPECT_TRUE(newLog().contains(QStringLiteral("Error : Request for %1, but the http body is not JSON. url = ").arg(c.what)))
            << newLog().toStdString();
    }
    EXPECT_TRUE(window_->gifts().empty());
    EXPECT_EQ(window_->queuedGifts(), 0u);
    // A reward reply that cannot be read does not count as a yes, so the box stays disabled.
    EXPECT_FALSE(check->IsEnabled());
    EXPECT_FALSE(outputText().contains("送出"));
}

TEST_F(CMainWndGiftsTest, AFailedCatalogueOnOpeningLeavesNoEmptyGiftWindowBehind)
{
    auto *check = dynamic_cast<DuiLib::COptionUI *>(control(L"GiftCheck"));
    ASSERT_NE(check, nullptr);
    auto giftWindow = [] { return win32::findOwnWindow(QString(), QStringLiteral("GiftWnd")); };
    // This reply is valid JSON that reports failure, so it takes a different path from an
    // unreadable body and has its own log text.
    web_.route("/ajax/liveReward/giftList", TestHttpServer::Response::ok("{\"success\": false}", "application/json"));
    // With a language table the failure notice is a message box.
    bool noticeShown = false;
    const bool boxes = !CGlobalContext::instance()->languageTable().isEmpty();
    // The answer must be arranged before the tick: a message box holds up the caller until it is
    // closed, so the test could not close it afterwards.
    if (boxes)
        duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
            noticeShown = true;
            box->Close(IDOK);
        });
    check->Selected(true);
    duitest::settle();
    // Holds both ways: with a language table the box must have appeared, without one it must not.
    EXPECT_EQ(noticeShown, boxes);
    EXPECT_FALSE(check->IsSelected());
    EXPECT_TRUE(newLog().contains("Error : Request for Gift, return false jason value, url="));
    EXPECT_EQ(giftWindow(), HWND(0)) << "nothing to choose from, so no gift window";

    // The service answers again: the next opening shows the catalogue.
    service_ = std::make_unique<LegacyRewardService>(web_);
    service_->setGifts({{1, "鲜花", 1, "rose.png"}, {2, "掌声", 5, "clap.png"}});
    check->Selected(true);
    duitest::settle();
    const HWND shown = giftWindow();
    ASSERT_NE(shown, HWND(0));
    // The window keeps its object pointer in the user data as a CWindowWnd. It is cast back to
    // that type first, and only then does dynamic_cast check that it is a CGiftWnd.
    auto *gifts = dynamic_cast<CGiftWnd *>(reinterpret_cast<DuiLib::CWindowWnd *>(::GetWindowLongPtrW(shown, GWLP_USERDATA)));
    ASSERT_NE(gifts, nullptr);
    auto *grid = dynamic_cast<DuiLib::CContainerUI *>(gifts->paintManager().FindControl(L"GiftVerLayout"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCount(), 1) << "one row holding both gifts";
}

TEST_F(CMainWndGiftsTest, AGiftWindowThatCannotOpenIsLoggedAndLeavesTheBoxUnticked)
{
    auto *check = dynamic_cast<DuiLib::COptionUI *>(control(L"GiftCheck"));
    ASSERT_NE(check, nullptr);
    service_->setGifts({{1, "鲜花", 1, "rose.png"}});
    {
        // No skin files: the window cannot be made.
        QTemporaryDir empty;
        ASSERT_TRUE(empty.isValid());
        DuiLib::CPaintManagerUI::SetResourcePath(empty.path().toStdWString().c_str());
        check->Selected(true);
        // Restored before the block ends, because the temporary folder is deleted with its object
        // and the second tick needs the real skin.
        DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
    }
    EXPECT_TRUE(newLog().contains("Error : create the gift window failed"));
    // The failed opening must untick the box itself, or the next Selected(true) would be no change
    // of state.
    EXPECT_FALSE(check->IsSelected());
    // One tick tries again.
    check->Selected(true);
    duitest::settle();
    EXPECT_NE(win32::findOwnWindow(QString(), QStringLiteral("GiftWnd")), HWND(0));
}

TEST_F(CMainWndGiftsTest, AFourthGiftWaitsForAFreeLaneAndLongNamesAreShortened)
{
    send(2055, 0, 0);
    const UserInfo longName = someone(70, 1, "a-student-with-a-really-long-screen-name");
    // The counts run from 1 to 4, so each line in the output can be told apart: the one with 4
    // belongs to the gift that has to wait.
    for (int i = 0; i < 4; ++i)
        receiveGift(longName, 1, std::uint16_t(i + 1));
    // The queue counts gifts on show as well as waiting ones: four here, while only three have a
    // line.
    EXPECT_EQ(window_->queuedGifts(), 4u);
    EXPECT_EQ(outputText().count("送出"), 3) << outputText().toStdString();
    EXPECT_FALSE(outputText().contains("4个鲜花"));
    EXPECT_TRUE(outputText().contains("... 送出")) << "the name is cut to about 90 pixels";
    EXPECT_FALSE(outputText().contains("really-long-screen-name"));

    // The oldest lane ends its notice after its hold and frees itself (2058).
    ASSERT_TRUE(mainwndtest::waitFor([&] { return outputText().contains("4个鲜花"); })) << "shown when the oldest ended";
}

TEST_F(CMainWndGiftsTest, NoticesByCodeShowTheirLanguageTexts)
{
    const CString text = CGlobalContext::instance()->languageTable().text(158);
    if (text.IsEmpty())
        GTEST_SKIP() << "no language file beside the test program";
    bool shown = false;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        shown = true;
        box->Close(IDOK);
    });
    // Code 22 is expected to show text 158 under the caption from text 112; the log line checked
    // below holds both.
    send(2037, 22, 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(newLog().contains(QStringLiteral("Infor : message box %1: %2")
                                       .arg(CGlobalContext::instance()->languageTable().text(112).toQString(),
                                            text.toQString())));
    // Counted after the first box, so any further box line can only come from code 99.
    const int boxes = newLog().count("Infor : message box");
    send(2037, 99, 0);
    EXPECT_EQ(newLog().count("Infor : message box"), boxes) << "an unknown code shows nothing";
}

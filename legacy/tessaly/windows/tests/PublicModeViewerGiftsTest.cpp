// The assistant's and student's publish windows give gifts like the classic window, against the
// legacy web peer: "GiftCheck" follows the teacher's reward check, checking it fetches the
// catalogue for the gift window, and a present is charged with the login cookie, sent to the
// teacher and shown as the own line.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "app/CGlobalContext.h"
#include "dialogs/CGiftWnd.h"
#include "store/CSqliteMgr.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"

#include "LegacyRewardService.h"

#include "ChildTestRun.h"

#include <QTextEdit>

using namespace tessaly;
using qortest::LegacyRewardService;

namespace {

class PublicModeViewerGiftsTest : public mainwndtest::AnyWindowFixture
{
protected:
    void SetUp() override
    {
        AnyWindowFixture::SetUp();
        service_ = std::make_unique<LegacyRewardService>(web_);
        service_->setGifts({{1, "鲜花", 1, "rose.png"}, {2, "掌声", 5, "clap.png"}});
    }
    template <typename W>
    void openViewer(int role, std::uint32_t teacherId)
    {
        open<W>(role);
        CGlobalContext *context = CGlobalContext::instance();
        context->userInfo().screenName = L"me";
        context->setUserRole(role);
        context->roomInfo().proxyId = 8001;
        context->setCookieString(CString(L"LRTQUSS=student-session; other=1"));
        CSqliteMgr::instance()->open(1001);
        send(WM_USER_MEMBER_LIST, 1,
             LPARAM(new std::vector<UserInfo>{mainwndtest::person(1001, role, L"me"),
                                              mainwndtest::person(teacherId, 3, L"teacher")}));
    }
    void present(std::uint16_t gift, std::uint16_t count)
    {
        auto *r = new GiftRequestRecord();
        r->user = CGlobalContext::instance()->userInfo();
        r->giftId = gift;
        r->count = count;
        send(2052, 0, LPARAM(r));
    }
    QString outputText()
    {
        return static_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"))->editor()->toPlainText();
    }

    std::unique_ptr<LegacyRewardService> service_;
};

} // namespace

TEST_F(PublicModeViewerGiftsTest, EachViewerPresentsAGiftToTheRewardableTeacher)
{
    // A teacher's true reward answer is kept for the rest of the process: the case runs in a child
    // process of its own, where no earlier answer is kept.
    if (!qortest::runningAsTestChild()) {
        qortest::runCurrentTestInChild();
        return;
    }
    for (const bool assistant : {true, false}) {
        SCOPED_TRACE(assistant ? "assistant" : "student");
        // A teacher of his own per viewer: a yes is kept for the process.
        const std::uint32_t teacher = assistant ? 3101 : 3102;
        service_->setRewardable(teacher, true);
        if (assistant)
            openViewer<CAssistantPublicModeMainWnd>(5, teacher);
        else
            openViewer<CStudentPublicModeMainWnd>(1, teacher);
        auto *check = dynamic_cast<DuiLib::COptionUI *>(control(L"GiftCheck"));
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(service_->rewardChecks(teacher), 1);
        EXPECT_TRUE(check->IsEnabled());

        // Checking the box fetches the catalogue for the gift window.
        check->Selected(true);
        duitest::settle();
        EXPECT_EQ(window_->gifts().size(), 2u);

        const int before = service_->presents().size();
        present(2, 2);
        ASSERT_EQ(service_->presents().size(), before + 1);
        const QUrlQuery taken = service_->presents().back();
        EXPECT_EQ(taken.queryItemValue("receiverId"), QString::number(teacher));
        EXPECT_EQ(taken.queryItemValue("classTimeId"), "8001");
        EXPECT_EQ(taken.queryItemValue("count"), "2");
        EXPECT_TRUE(outputText().contains("me 送出 2个掌声")) << outputText().toStdString();
        EXPECT_EQ(window_->queuedGifts(), 1u);

        // A present the service refuses shows nothing.
        CGlobalContext::instance()->setCookieString(CString(L"LRTQUSS=someone-else"));
        present(1, 1);
        EXPECT_EQ(window_->queuedGifts(), 1u);
        EXPECT_FALSE(outputText().contains("1个鲜花"));
    }
}

TEST_F(PublicModeViewerGiftsTest, TheGiftCheckFollowsTheTeachersPresence)
{
    // A teacher's true reward answer is kept for the rest of the process: the case runs in a child
    // process of its own, where no earlier answer is kept.
    if (!qortest::runningAsTestChild()) {
        qortest::runCurrentTestInChild();
        return;
    }
    service_->setRewardable(3201, true);
    openViewer<CStudentPublicModeMainWnd>(1, 3201);
    DuiLib::CControlUI *check = control(L"GiftCheck");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->IsEnabled());
    auto presence = [&](WPARAM kind, const UserInfo &u) {
        auto *r = new PresenceRecord();
        r->user = u;
        send(WM_USER_PRESENCE, kind, LPARAM(r));
    };
    presence(806, mainwndtest::person(3201, 3, L"teacher"));
    EXPECT_FALSE(check->IsEnabled()) << "no teacher, no gifts";
    presence(805, mainwndtest::person(3201, 3, L"teacher"));
    EXPECT_TRUE(check->IsEnabled());
    EXPECT_EQ(service_->rewardChecks(3201), 1) << "his yes is kept";
}

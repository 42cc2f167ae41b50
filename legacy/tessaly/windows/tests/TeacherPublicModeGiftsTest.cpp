// An assistant who runs the class from the teacher's publish window presents a gift as in the
// other windows, against the legacy web peer: charged with the login cookie, sent to the teacher
// and shown as his own line.
#include "windows/CTeacherPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "app/CGlobalContext.h"
#include "dialogs/CGiftWnd.h"
#include "store/CSqliteMgr.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"

#include "LegacyRewardService.h"

#include <QTextEdit>

using namespace tessaly;
using qortest::LegacyRewardService;

namespace {

class TeacherPublicModeGiftsTest : public mainwndtest::AnyWindowFixture
{
};

} // namespace

TEST_F(TeacherPublicModeGiftsTest, TheAssistantPresentsAGiftToTheTeacher)
{
    LegacyRewardService service(web_);
    service.setGifts({{1, "鲜花", 1, "rose.png"}, {2, "掌声", 5, "clap.png"}});
    service.setRewardable(3301, true);
    service.setAccount("assistant-session", 100);
    open<CTeacherPublicModeMainWnd>(5);
    CGlobalContext *context = CGlobalContext::instance();
    context->userInfo().screenName = L"me";
    context->setUserRole(5);
    context->roomInfo().proxyId = 8001;
    context->setCookieString(CString(L"LRTQUSS=assistant-session"));
    CSqliteMgr::instance()->open(1001);
    send(WM_USER_MEMBER_LIST, 1,
         LPARAM(new std::vector<UserInfo>{mainwndtest::person(1001, 5, L"me"), mainwndtest::person(3301, 3, L"teacher")}));
    auto *check = option(L"GiftCheck");
    ASSERT_NE(check, nullptr);
    check->Selected(true);
    duitest::settle();
    ASSERT_EQ(window_->gifts().size(), 2u);

    auto *request = new GiftRequestRecord();
    request->user = context->userInfo();
    request->giftId = 2;
    request->count = 2;
    send(2052, 0, LPARAM(request));
    ASSERT_EQ(service.presents().size(), 1);
    EXPECT_EQ(service.presents().back().queryItemValue("receiverId"), "3301");
    const QString output = static_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"))->editor()->toPlainText();
    EXPECT_TRUE(output.contains("me 送出 2个掌声")) << output.toStdString();
}

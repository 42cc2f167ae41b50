// The assistant's and student's publish windows chat like the classic window: a text of the room
// is shown (its unknown sender made present), the own texts and flowers go out paced, and gifts
// show their lines on the three lanes (a fourth waits); a ban of the own chat takes the input and
// its buttons in every publish window, the teacher's too.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"
#include "windows/CTeacherPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "app/CGlobalContext.h"
#include "controls/CTQRoomListUI.h"
#include "store/CSqliteMgr.h"

#include "duilib/UIRichEdit.h"

#include <QTextEdit>

#include <functional>

using namespace tessaly;

namespace {

// Each case drives a real window through the messages and control notifications it would get in
// use, then reads the result back from its controls and the shared CGlobalContext. The own user is
// 1001 throughout, and the teacher 3001 is the other member present from the start.
class PublicModeViewerChatTest : public mainwndtest::AnyWindowFixture
{
protected:
    // The role goes both to the window and to the context, so the two agree. The database has to
    // be open before a test stores anything in it.
    template <typename W>
    void openViewer(int role)
    {
        open<W>(role);
        CGlobalContext *context = CGlobalContext::instance();
        context->userInfo().screenName = L"me";
        context->setUserRole(role);
        // Bit 0x0002 is the one the AllowChat menu item sets: chat is open to the room, so a
        // disabled input later can only come from a personal ban.
        context->setActFlags(0x0002);
        context->loadEmotions(CString(QStringLiteral(TESSALY_SKIN_DIR "/Skin/Emotion")));
        CSqliteMgr::instance()->open(1001);
        send(WM_USER_MEMBER_LIST, 1,
             LPARAM(new std::vector<UserInfo>{mainwndtest::person(1001, role, L"me"),
                                              mainwndtest::person(3001, 3, L"teacher")}));
    }
    // The record is allocated here and not freed here: ownership travels with the message, so a
    // caller must not keep or reuse it.
    void receive(const UserInfo &sender, const wchar_t *text)
    {
        auto *r = new ChatRecord();
        r->kind = 1;
        r->sender = sender;
        r->text = text;
        r->font.size = 12;
        send(WM_USER_CHAT_MESSAGE, 0, LPARAM(r));
    }
    // Raises the notification directly instead of simulating the mouse. It does not look at the
    // button's state, so a test that cares whether the button is enabled must check that itself.
    void click(const wchar_t *name) { window_->paintManager().SendNotify(control(name), L"click"); }
    QString outputText()
    {
        return static_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"))->editor()->toPlainText();
    }
    // Gives the output with emotions written as their codes, which is how flowers can be counted;
    // outputText() serves for the plain words.
    QString codes() { return CString(static_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"))->GetTextWithCodes()).toQString(); }
};

} // namespace

TEST_F(PublicModeViewerChatTest, EachViewerShowsTheRoomsTextsAndSendsItsOwnPaced)
{
    for (const bool assistant : {true, false}) {
        SCOPED_TRACE(assistant ? "assistant" : "student");
        if (assistant)
            openViewer<CAssistantPublicModeMainWnd>(5);
        else
            openViewer<CStudentPublicModeMainWnd>(1);
        receive(mainwndtest::person(3001, 3, L"teacher"), L"hello class");
        // 4004 is missing from the member list sent by openViewer, so finding him below proves
        // that the message itself added him.
        receive(mainwndtest::person(4004, 1, L"newcomer"), L"<b>hi</b> [/flower]");
        EXPECT_TRUE(outputText().contains("hello class")) << outputText().toStdString();
        EXPECT_TRUE(outputText().contains("<b>hi</b>")) << "markup stays text";
        EXPECT_TRUE(codes().contains("[/flower]"));
        EXPECT_TRUE(window_->members().find(4004) != nullptr) << "the unknown sender is made present";

        auto *input = static_cast<DuiLib::CRichEditUI *>(control(L"InputEdit"));
        input->SetText(L"my answer");
        click(L"SendTextBtn");
        EXPECT_TRUE(outputText().contains("my answer"));
        EXPECT_TRUE(CString(input->GetText()).IsEmpty());
        // The clicks follow each other without a wait. With the newcomer's flower the assistant
        // reaches 1 + 2 = 3 and the student 1 + 1 = 2. The student's first flower must pass
        // although a text went out just before it.
        click(L"FlowerBtn");
        click(L"FlowerBtn");
        // The received one and the own: a student's second within 3000 ms is refused, the assistant's not.
        EXPECT_EQ(codes().count("[/flower]"), assistant ? 3 : 2);
    }
}

TEST_F(PublicModeViewerChatTest, ABanOfTheOwnChatTakesTheInputAndBothButtonsInEveryPublishWindow)
{
    // The windows are different template instantiations, so each opening is wrapped in a callable
    // to let one loop run them all.
    const std::pair<const char *, std::function<void()>> windows[] = {
        {"assistant", [&] { openViewer<CAssistantPublicModeMainWnd>(5); }},
        {"student", [&] { openViewer<CStudentPublicModeMainWnd>(1); }},
        {"teacher", [&] { openViewer<CTeacherPublicModeMainWnd>(3); }},
    };
    const auto right = [&](std::uint16_t value) {
        auto *record = new MemberRightRecord();
        record->userId = 1001;
        record->value = value;
        send(WM_USER_MEMBER_RIGHT, 0, LPARAM(record));
    };
    // The names of the chat side's controls that take input.
    const auto enabled = [&] {
        // Joining the names of the enabled controls lets one comparison cover all three, and a
        // failure shows which control differs. The order must match the expected string below.
        QStringList names;
        for (const wchar_t *name : {L"InputEdit", L"SendTextBtn", L"FlowerBtn"})
            if (control(name)->IsEnabled())
                names << CString(name).toQString();
        return names.join(',').toStdString();
    };
    const std::string all = "InputEdit,SendTextBtn,FlowerBtn";
    for (const auto &[name, open] : windows) {
        SCOPED_TRACE(name);
        open();
        // Without this check the empty result under the ban would also pass for controls that were
        // never enabled.
        ASSERT_EQ(enabled(), all);
        right(0x7FFF);
        EXPECT_TRUE(CGlobalContext::instance()->userFlags() & 0x80);
        EXPECT_EQ(enabled(), "") << "a flower is a chat line too";
        // The ban must be reversible in the same window: a value of 0 gives back all three
        // controls without reopening it.
        right(0);
        EXPECT_EQ(enabled(), all);
    }
}

TEST_F(PublicModeViewerChatTest, AnotherMembersChatBanMarksHisRowInTheAssistantsListOnly)
{
    // Role 129 may ban chat in the classic window; in the student window it is still a student's.
    const std::pair<const char *, std::function<void()>> windows[] = {
        {"assistant", [&] { openViewer<CAssistantPublicModeMainWnd>(5); }},
        {"student", [&] { openViewer<CStudentPublicModeMainWnd>(129); }},
    };
    for (const auto &[name, open] : windows) {
        SCOPED_TRACE(name);
        open();
        auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
        ASSERT_NE(list, nullptr);
        // 2002 is not in the list sent by openViewer, so his row is added by hand; without it
        // there would be nothing to mark or to find.
        ASSERT_TRUE(list->addUser(mainwndtest::person(2002, 1, L"classmate")));
        auto *record = new MemberRightRecord();
        record->userId = 2002;
        record->value = 0x7FFF;
        record->sender = 3001;
        send(WM_USER_MEMBER_RIGHT, 0, LPARAM(record));
        UserInfo row;
        ASSERT_TRUE(list->findUser(2002, &row));
        // The name is a plain character pointer, so it is turned into a std::string to compare the
        // text and not the addresses.
        EXPECT_EQ(bool(row.flags & 0x80), std::string(name) == "assistant");
        EXPECT_FALSE(CGlobalContext::instance()->userFlags() & 0x80) << "the own flag is not his";
    }
}

TEST_F(PublicModeViewerChatTest, GiftsShowTheirLinesOnTheLanesAndAFourthWaits)
{
    openViewer<CStudentPublicModeMainWnd>(1);
    // The records below carry only an id and a count. This stored gift ties id 1 to the name
    // expected in the lines, and it can be saved only after openViewer has opened the database.
    GiftInfo rose;
    rose.gift_id = 1;
    rose.gift_name = L"鲜花";
    ASSERT_TRUE(CSqliteMgr::instance()->SaveGiftInfo(rose));
    // The counts 1 to 4 make each line distinct, so the waiting fourth can be recognised by its
    // own text.
    for (std::uint16_t n = 1; n <= 4; ++n) {
        auto *r = new GiftRecord();
        r->user = mainwndtest::person(20, 1, L"bob");
        r->giftId = 1;
        r->count = n;
        send(WM_USER_GIFT, 0, LPARAM(r));
    }
    // The queue still holds 4 while 3 lines are shown, so a gift on a lane counts as queued until
    // it is done. These checks must come before any waiting, or a lane could end and let the
    // fourth line in.
    EXPECT_EQ(window_->queuedGifts(), 4u);
    EXPECT_EQ(outputText().count("送出"), 3) << outputText().toStdString();
    EXPECT_FALSE(outputText().contains("4个鲜花"));
    ASSERT_TRUE(mainwndtest::waitFor([&] { return outputText().contains("4个鲜花"); })) << "a lane that ended takes it";
}

TEST_F(PublicModeViewerChatTest, MovingTheOutputAwayFromItsEndHoldsItUntilTheJumpButton)
{
    openViewer<CAssistantPublicModeMainWnd>(5);
    control(L"DisucssPage")->SetVisible(true);
    // The output is empty in this case and has nothing to scroll, so the scroll notice is made by
    // hand with the output as its sender.
    auto scroll = [&](int code) {
        DuiLib::TNotifyUI msg;
        msg.sType = L"scrollchanged";
        msg.pSender = control(L"OutputEdit");
        msg.wParam = WPARAM(code);
        window_->paintManager().SendNotify(msg);
    };
    // Code 1 is the move away from the end. The held flag and the jump button have to change
    // together, so both are checked before and after the click.
    scroll(1);
    EXPECT_TRUE(window_->flags() & MainWndBase::OutputHeld);
    EXPECT_TRUE(control(L"JumpToLastMsgBtn")->IsVisible());
    click(L"JumpToLastMsgBtn");
    EXPECT_FALSE(window_->flags() & MainWndBase::OutputHeld);
    EXPECT_FALSE(control(L"JumpToLastMsgBtn")->IsVisible());
}

// The classic window's chat offscreen on its skin: formats read back from the rich edit, emoticon
// codes only from the map, the send limits, received kinds, the unread count and the fonts.
#include "MainWndTestSupport.h"

#include "windows/CMainWnd.h"

#include "controls/CTQHintOptionUI.h"
#include "controls/CTQRoomListUI.h"
#include "controls/CTQTipShapeComboUI.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "store/CSqliteMgr.h"

#include "duilib/UICombo.h"
#include "gdi/Gdi.h"
#include "duilib/UIManager.h"
#include "duilib/UIRichEdit.h"
#include "duilib/testing/SkinHarness.h"
#include "mfc/Bstr.h"
#include "win/WinUser.h"
#include "win32/msg/Timers.h"

#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tessaly;
using mainwndtest::person;

namespace {

// One run of text or a picture as the output box holds it.
struct TextRun
{
    QString text;
    QTextCharFormat chars;
    QTextBlockFormat block;
};

std::vector<TextRun> runsOf(QTextEdit *edit)
{
    std::vector<TextRun> runs;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            runs.push_back({it.fragment().text(), it.fragment().charFormat(), b.blockFormat()});
    return runs;
}

// A refusal notice as the installed language table words it, else its English default.
QString said(int id, const char *english)
{
    const CString text = CGlobalContext::instance()->languageTable().text(id);
    return text.IsEmpty() ? QString::fromUtf8(english) : text.toQString();
}

const TextRun *findRun(const std::vector<TextRun> &runs, const QString &text)
{
    for (const TextRun &r : runs)
        if (r.text.contains(text))
            return &r;
    return nullptr;
}

class CMainWndChatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainwndtest::dataFolder();
        ASSERT_TRUE(mainwndtest::answerWebLocally(web_));
        DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
        CGlobalContext *context = CGlobalContext::instance();
        context->loadEmotions(CString(QStringLiteral(TESSALY_SKIN_DIR "/Skin/Emotion")));
        context->userInfo() = person(1001, 3, L"teacher", 1);
        context->setActFlags(0x0002);
        window_ = std::make_unique<CMainWnd>();
        ASSERT_TRUE(window_->Create(0, L"TessalyV3", 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 0, 0));
        context->setMainWindow(window_->GetHWND());
        CSqliteMgr::instance()->open(1001);
        // The chat page as the discussion tab shows it.
        control(L"DisucssPage")->SetVisible(true);
        duitest::layout(*window_);
        send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>{person(20, 1, L"bob", 1)}));
        output_ = static_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"));
        input_ = static_cast<DuiLib::CRichEditUI *>(control(L"InputEdit"));
        ASSERT_TRUE(output_ && output_->editor() && input_ && input_->editor());
    }
    void TearDown() override
    {
        mainwndtest::closeWindow(window_);
    }
    LRESULT send(UINT id, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(window_->GetHWND(), id, wParam, lParam); }
    DuiLib::CControlUI *control(const wchar_t *name) { return window_->paintManager().FindControl(name); }
    void receive(int kind, const UserInfo &sender, const wchar_t *text, int size = 12)
    {
        auto *r = new ChatRecord();
        r->kind = kind;
        r->sender = sender;
        r->text = text;
        r->font.size = size;
        r->font.colour = 0xFF0099FF;
        r->font.family = L"";
        send(WM_USER_CHAT_MESSAGE, 0, LPARAM(r));
    }
    void typeAndSend(const QString &text)
    {
        input_->SetText(CString(text));
        duitest::click(window_->GetHWND(), window_->paintManager(), "SendTextBtn");
    }
    QString outputText() const { return output_->editor()->toPlainText(); }
    // The two sends the chat paces: a text and a flower, each with the count of it in the output.
    struct PacedSend
    {
        const char *what;
        std::function<void()> send;
        std::function<int()> sent;
    };
    std::vector<PacedSend> pacedSends()
    {
        return {
            {"text", [this] { typeAndSend("hello"); }, [this] { return int(outputText().count("hello")); }},
            {"flower", [this] { duitest::click(window_->GetHWND(), window_->paintManager(), "FlowerBtn"); },
             [this] { return CString(output_->GetTextWithCodes()).toQString().count("[/flower]"); }},
        };
    }
    static QString tooFast() { return said(81, "The message is too fast to send"); }
    // After one went out: the same send 2999 ms later is held back and told, 3000 ms later it goes.
    void expectTheNextWaitsThePace(const PacedSend &c, win32::ManualTickClock &clock)
    {
        clock.advance(2999);
        c.send();
        EXPECT_EQ(c.sent(), 1) << "2999 ms after the first went out";
        EXPECT_TRUE(outputText().contains(tooFast()));
        clock.advance(1);
        c.send();
        EXPECT_EQ(c.sent(), 2) << "3000 ms after the first went out";
    }
    // Forty lines, more than the output shows: its scroll bar.
    QScrollBar *fillPastTheView()
    {
        for (int i = 0; i < 40; ++i)
            receive(1, person(20, 1, L"bob"), L"filler");
        return output_->editor()->verticalScrollBar();
    }
    // The scroll code the output box reports when the user moves it.
    void scroll(int code)
    {
        DuiLib::TNotifyUI msg;
        msg.sType = L"scrollchanged";
        msg.pSender = output_;
        msg.wParam = WPARAM(code);
        window_->paintManager().SendNotify(msg);
    }

    qortest::LegacyWebServer web_;
    std::unique_ptr<CMainWnd> window_;
    DuiLib::CRichEditUI *output_ = nullptr;
    DuiLib::CRichEditUI *input_ = nullptr;
};

} // namespace

TEST_F(CMainWndChatTest, AReceivedTextHasItsHeaderAndBodyFormatsAndOnlyKnownCodesBecomePictures)
{
    receive(1, person(20, 1, L"bob", 1), L"hi [/flower] a/[b] [/nothing] x/[/smile]", 14);
    const std::vector<TextRun> runs = runsOf(output_->editor());

    const TextRun *header = findRun(runs, QStringLiteral("♂ bob"));
    ASSERT_NE(header, nullptr) << outputText().toStdString();
    EXPECT_EQ(header->chars.foreground().color(), QColor(56, 148, 229)) << "a male sender";
    EXPECT_EQ(header->chars.intProperty(QTextFormat::FontPixelSize), 12) << "180 twips";
    EXPECT_DOUBLE_EQ(header->block.lineHeight(), 400 / 15.0);
    EXPECT_EQ(header->block.lineHeightType(), int(QTextBlockFormat::FixedHeight));

    const TextRun *body = findRun(runs, QStringLiteral("hi "));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->chars.intProperty(QTextFormat::FontPixelSize), 14) << "font_size x 15 twips";
    EXPECT_EQ(body->chars.foreground().color(), QColor(0x00, 0x99, 0xFF));
    EXPECT_EQ(body->chars.fontFamily(), fontFamilyFor(QStringLiteral("Microsoft YaHei")))
        << "an empty face is the default one";
    EXPECT_DOUBLE_EQ(body->block.lineHeight(), 500 / 15.0) << "a picture in the body raises the spacing";
    EXPECT_DOUBLE_EQ(body->block.leftMargin(), 40 / 15.0);

    int pictures = 0;
    for (const TextRun &r : runs)
        pictures += r.chars.isImageFormat();
    EXPECT_EQ(pictures, 2) << "flower, and smile whose own slash sits inside the brackets";
    const QString text = CString(output_->GetTextWithCodes()).toQString();
    EXPECT_TRUE(text.contains("hi [/flower] a/[b] [/nothing] x/[/smile]")) << text.toStdString();
    EXPECT_TRUE(findRun(runs, QStringLiteral("[/nothing]"))) << "an unknown code stays text";

    // An address in a later line becomes a link; the earlier lines keep theirs.
    receive(1, person(20, 1, L"bob", 1), L"see http://127.0.0.1/first please");
    for (int i = 0; i < 30; ++i)
        receive(1, person(20, 1, L"bob", 1), L"filler line");
    receive(1, person(20, 1, L"bob", 1), L"and http://127.0.0.1/second");
    QStringList links;
    for (const TextRun &r : runsOf(output_->editor()))
        if (r.chars.isAnchor())
            links << r.chars.anchorHref();
    EXPECT_EQ(links, (QStringList{"http://127.0.0.1/first", "http://127.0.0.1/second"}));

    // Markup in a text is text.
    receive(1, person(20, 1, L"bob", 1), L"<b>loud</b> <img src=\"x.png\">");
    EXPECT_TRUE(outputText().contains("<b>loud</b> <img src=\"x.png\">")) << outputText().toStdString();
    const TextRun *markup = findRun(runsOf(output_->editor()), QStringLiteral("<b>loud</b>"));
    ASSERT_NE(markup, nullptr);
    EXPECT_NE(markup->chars.fontWeight(), int(QFont::Bold));
}

TEST_F(CMainWndChatTest, HeadersFollowSexRoleAndOwnUserAndLongNamesLoseTheTime)
{
    const struct { UserInfo sender; const char *lead; QColor colour; } cases[] = {
        {person(31, 3, L"t", 1), "♂ [老师]t  ", QColor(56, 148, 229)},
        {person(32, 5, L"a", 2), "♀ [助教]a  ", QColor(253, 117, 117)},
        {person(1001, 3, L"teacher", 1), "♂ [老师]teacher  ", QColor(0, 170, 153)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lead);
        output_->SetText(L"");
        receive(1, c.sender, L"x");
        const std::vector<TextRun> runs = runsOf(output_->editor());
        const TextRun *header = findRun(runs, QString::fromUtf8(c.lead));
        ASSERT_NE(header, nullptr) << outputText().toStdString();
        EXPECT_EQ(header->chars.foreground().color(), c.colour);
        EXPECT_TRUE(outputText().contains(QRegularExpression(QRegularExpression::escape(QString::fromUtf8(c.lead)) + "\\d\\d:\\d\\d:\\d\\d")));
    }
    output_->SetText(L"");
    receive(1, person(33, 1, L"a-very-long-screen-name-of-a-student", 1), L"x");
    EXPECT_TRUE(outputText().startsWith("♂ a-very-long-screen-name-of-a-student \n")) << outputText().toStdString();
}

TEST_F(CMainWndChatTest, SendingChecksTheStudentPaceEmptinessAndLength)
{
    CGlobalContext *context = CGlobalContext::instance();
    // A student twice at once: the second is refused and stays in the box.
    context->setUserRole(1);
    typeAndSend("first");
    typeAndSend("second");
    EXPECT_TRUE(outputText().contains("first"));
    EXPECT_FALSE(outputText().contains("second"));
    EXPECT_TRUE(outputText().contains(tooFast()));
    EXPECT_EQ(CString(input_->GetText()), CString(L"second"));
    // The flower has its own pace.
    duitest::click(window_->GetHWND(), window_->paintManager(), "FlowerBtn");
    EXPECT_EQ(CString(output_->GetTextWithCodes()).toQString().count("[/flower]"), 1);

    // The administrator: texts are free, flowers are paced.
    output_->SetText(L"");
    context->setUserRole(250);
    typeAndSend("one");
    typeAndSend("two");
    EXPECT_TRUE(outputText().contains("two"));
    EXPECT_FALSE(outputText().contains(tooFast()));
    duitest::click(window_->GetHWND(), window_->paintManager(), "FlowerBtn");
    EXPECT_TRUE(outputText().contains(tooFast())) << "right after the first flower";

    output_->SetText(L"");
    typeAndSend("   ");
    EXPECT_TRUE(outputText().contains(said(29, "Cann't send empty message, please re-input")));
    output_->SetText(L"");
    typeAndSend(QString(300, 'y'));
    EXPECT_TRUE(outputText().contains(QString(300, 'y'))) << "300 characters are sent";
    EXPECT_TRUE(input_->GetText().IsEmpty());
    // The box holds 300 characters, but each picture reads back as its whole code.
    const CString flower = context->lookupText(CString(L"[/flower]"));
    for (int i = 0; i < 34; ++i)
        send(2036, 0, LPARAM(::SysAllocString(flower.GetString())));
    ASSERT_EQ(CString(input_->GetTextWithCodes()).GetLength(), 34 * 9);
    duitest::click(window_->GetHWND(), window_->paintManager(), "SendTextBtn");
    EXPECT_TRUE(outputText().contains(said(28, "The message is too long to send")));
}

// A text or flower the protocol client could not send is followed by the offline notice.
TEST_F(CMainWndChatTest, ATextOrFlowerTheClassNeverGotIsToldInTheOutput)
{
    // No classroom server behind this window: every send fails.
    const QString notice = said(42, "You are offline, Reconnecting...");
    const int logged = int(mainwndtest::logText().count("Error : chat message not sent"));
    int told = 0;
    for (const PacedSend &s : pacedSends()) {
        SCOPED_TRACE(s.what);
        s.send();
        EXPECT_EQ(s.sent(), 1) << "the own line is written as typed";
        EXPECT_EQ(int(outputText().count(notice)), ++told);
    }
    EXPECT_EQ(int(mainwndtest::logText().count("Error : chat message not sent")) - logged, told);
}

// The pace holds back only a send that follows one: the first text and the first flower go out
// even while the clock still reads under 3000 ms, and a second one waits the full 3000 ms.
TEST_F(CMainWndChatTest, TheFirstTextAndFlowerGoOutWhateverTheClockReads)
{
    CGlobalContext::instance()->setUserRole(1);
    for (const PacedSend &c : pacedSends()) {
        SCOPED_TRACE(c.what);
        win32::ManualTickClock clock(1000);
        output_->SetText(L"");
        c.send();
        EXPECT_EQ(c.sent(), 1) << "the first at tick " << clock.now();
        EXPECT_FALSE(outputText().contains(tooFast()));
        expectTheNextWaitsThePace(c, clock);
    }
}

// The pace counts from when a text or flower went out, not from when it was asked for: a send
// that takes a second (here the output's writing moves the clock) starts its 3000 ms after it.
TEST_F(CMainWndChatTest, ThePaceCountsFromTheEndOfASlowSend)
{
    CGlobalContext::instance()->setUserRole(1);
    for (const PacedSend &c : pacedSends()) {
        SCOPED_TRACE(c.what);
        win32::ManualTickClock clock(1000);
        output_->SetText(L"");
        bool slow = true;
        const QMetaObject::Connection writing =
            QObject::connect(output_->editor()->document(), &QTextDocument::contentsChanged, [&] {
                if (slow) {
                    slow = false;
                    clock.advance(1000);
                }
            });
        c.send();
        QObject::disconnect(writing);
        ASSERT_EQ(c.sent(), 1);
        ASSERT_EQ(clock.now(), 2000u);
        expectTheNextWaitsThePace(c, clock);
    }
}

TEST_F(CMainWndChatTest, ReturnTypedInTheInputSendsItsTextWithoutALineBreak)
{
    QTest::keyClicks(input_->editor(), "hello");
    QTest::keyClick(input_->editor(), Qt::Key_Return);
    duitest::settle();
    EXPECT_TRUE(outputText().contains("hello")) << outputText().toStdString();
    EXPECT_TRUE(input_->GetText().IsEmpty());
    // Return on an empty box is refused as empty and breaks no line into it.
    output_->SetText(L"");
    QTest::keyClick(input_->editor(), Qt::Key_Enter);
    duitest::settle();
    EXPECT_TRUE(outputText().contains(said(29, "Cann't send empty message, please re-input")));
    EXPECT_EQ(input_->editor()->toPlainText(), QString());
}

TEST_F(CMainWndChatTest, ReceivedKindsUnreadCountAndTheHiddenContent)
{
    receive(0, person(20, 1, L"bob"), L"private");
    receive(7, person(20, 1, L"bob"), L"odd");
    EXPECT_FALSE(outputText().contains("private"));
    EXPECT_FALSE(outputText().contains("odd"));
    const QString log = mainwndtest::logText();
    EXPECT_TRUE(log.contains("Error : private text(0), sender(20, bob, bob)"));
    EXPECT_TRUE(log.contains("Error : text type error(7), sender(20, bob, bob)"));

    // An unknown sender becomes a present member.
    receive(1, person(44, 1, L"newcomer"), L"hello");
    EXPECT_NE(window_->members().find(44), nullptr);

    // Shown and at its end: nothing unread. Scrolled away: every text counts and the view stays.
    EXPECT_EQ(window_->unreadCount(), 0u);
    QScrollBar *bar = fillPastTheView();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    scroll(0);
    EXPECT_TRUE(control(L"JumpToLastMsgBtn")->IsVisible());
    auto *tab = static_cast<CTQHintOptionUI *>(control(L"DisucssOp"));
    for (int i = 0; i < 99; ++i)
        receive(1, person(20, 1, L"bob"), L"m");
    EXPECT_EQ(CString(tab->GetHintText()), CString(L"99"));
    EXPECT_EQ(bar->value(), 0) << "the reader keeps his place";
    OptionInfo options = CGlobalContext::instance()->options();
    options.content_option = 1;
    CGlobalContext::instance()->setOptions(options);
    const long before = output_->GetTextLength();
    receive(1, person(20, 1, L"bob"), L"hidden");
    EXPECT_EQ(output_->GetTextLength(), before) << "content hidden";
    EXPECT_EQ(CString(tab->GetHintText()), CString(L"99+")) << "still counted";
    scroll(4);
    EXPECT_EQ(window_->unreadCount(), 100u) << "a thumb move changes nothing";
    scroll(7);
    EXPECT_EQ(window_->unreadCount(), 0u);
    EXPECT_TRUE(CString(tab->GetHintText()).IsEmpty());
    EXPECT_FALSE(control(L"JumpToLastMsgBtn")->IsVisible());
}

// The count written on one tab is cleared there too after a layout change has put the other
// tab in view.
TEST_F(CMainWndChatTest, ReadingToTheEndClearsTheCountOnTheTabALayoutChangeHid)
{
    QScrollBar *bar = fillPastTheView();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    scroll(0);
    auto *tab = static_cast<CTQHintOptionUI *>(control(L"DisucssOp"));
    ASSERT_TRUE(tab->IsVisible());
    for (int i = 0; i < 3; ++i)
        receive(1, person(20, 1, L"bob"), L"m");
    ASSERT_EQ(CString(tab->GetHintText()), CString(L"3"));

    static_cast<DuiLib::COptionUI *>(control(L"ChangeLayout"))->Selected(true);
    ASSERT_TRUE(control(L"DisucssOpVer")->IsVisible());
    ASSERT_FALSE(tab->IsVisible());
    scroll(7);
    EXPECT_EQ(window_->unreadCount(), 0u);
    EXPECT_TRUE(CString(tab->GetHintText()).IsEmpty()) << "no stale count waits on the hidden tab";
}

TEST_F(CMainWndChatTest, TheStoredFontFillsTheControlsAndAnUnknownColourBecomesBlack)
{
    FontInfo stored;
    stored.size = 14;
    stored.colour = 0xFF123456;
    stored.bold = 1;
    stored.family = L"DejaVu Sans";
    ASSERT_TRUE(CSqliteMgr::instance()->SaveFontInfo(stored));
    // The font controls shown, as "FontCheck" shows them.
    static_cast<DuiLib::COptionUI *>(control(L"FontCheck"))->Selected(true);
    // The first join fills the font controls from the store.
    send(WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(3, 0, 0x02));

    EXPECT_EQ(window_->chatFont().colour, 0xFF000000u);
    EXPECT_EQ(static_cast<CTQTipShapeComboUI *>(control(L"FontColor"))->GetCurSel(), 4);
    auto *size = static_cast<DuiLib::CComboUI *>(control(L"FontSize"));
    ASSERT_EQ(size->GetCount(), 7);
    EXPECT_EQ(size->GetCurSel(), 5) << "14 among 9 to 15";
    EXPECT_TRUE(static_cast<DuiLib::COptionUI *>(control(L"BoldCheck"))->IsSelected());
    EXPECT_FALSE(static_cast<DuiLib::COptionUI *>(control(L"ItalicCheck"))->IsSelected());
    auto *type = static_cast<DuiLib::CComboUI *>(control(L"FontType"));
    ASSERT_GT(type->GetCount(), 0);
    EXPECT_EQ(CString(type->GetItemAt(type->GetCurSel())->GetText()).CompareNoCase(L"DejaVu Sans"), 0);

    // A chosen size and colour reach the window font and the input box.
    size->SelectItem(0);
    static_cast<CTQTipShapeComboUI *>(control(L"FontColor"))->selectItem(2);
    EXPECT_EQ(window_->chatFont().size, 9);
    EXPECT_EQ(window_->chatFont().colour, 0xFF33BB44u);
    DuiLib::CHARFORMAT2W f;
    ASSERT_TRUE(input_->GetSelectionCharFormat(f));
    EXPECT_EQ(f.yHeight, 9 * 15);
    EXPECT_EQ(f.crTextColor, RGB(0x33, 0xBB, 0x44));
    FontInfo after;
    ASSERT_TRUE(CSqliteMgr::instance()->GetFontInfo(after));
    EXPECT_EQ(after.size, 14) << "the classic window never stores the font";

    // Without a language table no selection is taken, the font combos' neither.
    mainwndtest::LanguageFile none({});
    size->SelectItem(3);
    EXPECT_EQ(window_->chatFont().size, 9);
}

TEST_F(CMainWndChatTest, AChosenEmoticonGoesIntoTheInputAndReadsBackAsItsCode)
{
    const CString flower = CGlobalContext::instance()->lookupText(CString(L"[/flower]"));
    ASSERT_FALSE(flower.IsEmpty());
    send(2036, 0, LPARAM(::SysAllocString(flower.GetString())));
    EXPECT_EQ(CString(input_->GetTextWithCodes()), CString(L"[/flower]"));
    duitest::click(window_->GetHWND(), window_->paintManager(), "SendTextBtn");
    int pictures = 0;
    for (const TextRun &r : runsOf(output_->editor()))
        pictures += r.chars.isImageFormat();
    EXPECT_EQ(pictures, 1);

    // Banned, the input takes nothing (and the string is freed all the same).
    auto *right = new MemberRightRecord();
    right->userId = 1001;
    right->value = 0x7FFF;
    send(WM_USER_MEMBER_RIGHT, 0, LPARAM(right));
    send(2036, 0, LPARAM(::SysAllocString(flower.GetString())));
    EXPECT_TRUE(CString(input_->GetTextWithCodes()).IsEmpty());
    EXPECT_FALSE(control(L"SendTextBtn")->IsEnabled());
    EXPECT_FALSE(control(L"FlowerBtn")->IsEnabled());
    EXPECT_TRUE(control(L"NoChatLabel")->IsVisible());
}

// Scrolled away from the end, the reader keeps his place and his hold whatever line comes in:
// a text or a gift.
TEST_F(CMainWndChatTest, LinesWrittenWhileTheReaderHoldsTheOutputKeepHisPlace)
{
    GiftInfo rose;
    rose.gift_id = 1;
    rose.gift_name = L"鲜花";
    ASSERT_TRUE(CSqliteMgr::instance()->SaveGiftInfo(rose));
    const struct { const char *name; std::function<void()> write; QString shown; } cases[] = {
        {"a text", [&] { receive(1, person(20, 1, L"bob"), L"later"); }, "later"},
        {"a gift", [&] {
             auto *r = new GiftRecord();
             r->user = person(20, 1, L"bob");
             r->giftId = 1;
             r->count = 2;
             send(WM_USER_GIFT, 0, LPARAM(r));
         }, QStringLiteral("2个鲜花")},
    };
    QScrollBar *bar = fillPastTheView();
    ASSERT_GT(bar->maximum(), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bar->setValue(0);
        scroll(0);
        ASSERT_TRUE(window_->flags() & MainWndBase::OutputHeld);
        c.write();
        ASSERT_TRUE(outputText().contains(c.shown));
        EXPECT_EQ(bar->value(), 0) << "the reader keeps his place";
        EXPECT_TRUE(window_->flags() & MainWndBase::OutputHeld);
        EXPECT_TRUE(control(L"JumpToLastMsgBtn")->IsVisible());
    }
}

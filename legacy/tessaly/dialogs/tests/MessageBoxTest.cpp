// The skinned message box: its buttons per type and their result codes, its growth to fit the
// message, the link, a text area with no room and the message label's text style attributes.
#include "dialogs/CTQMessageBox.h"
#include "dialogs/CTQMessageUI.h"

#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"
#include "win32/shell/Shell.h"

#include "Win32TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;

namespace {

// Opens modal message boxes with the source tree's skin and checks what they show and which code
// each way of closing returns. The fixture queues a callback for the next modal window and then
// opens the box; the callback lays it out, reads or presses its controls and has to end it,
// because the opening call gives its result only after the box closes. What the callback sees
// reaches the test through variables captured by reference. The text style test at the end needs
// no window and drives a bare message label.
class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        // Set again before each test, so the temporary skin folder one test switches to does not
        // carry over into the next.
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
    }
    void TearDown() override { duitest::settle(); }

    // Shows a box and runs `answer` on it once it is up; the box's result.
    UINT ask(int type, std::function<void(WindowImplBase *)> answer, const QString &message = "Hello",
             const QString &link = QString(), const QString &target = QString())
    {
        // Queued before the box is shown, because the call that shows it does not come back until
        // the box has been answered.
        duitest::answerNextModal([answer](CWindowWnd *w) {
            auto *box = static_cast<WindowImplBase *>(w);
            // Controls get their positions from this layout; the answers below click them and read
            // their coordinates.
            duitest::layout(*box);
            answer(box);
        });
        return showTQMessageBox(0, message, "Caption", type, QString(), link, target);
    }
};

// A press ends the box, so every button gets a box of its own: type 3 is shown three times and
// gives 6, 7 and 2.
TEST_F(MessageBoxTest, EveryTypeShowsItsButtonsInOrderAndEachReturnsItsCode)
{
    const struct
    {
        int type;
        QStringList buttons;
    } types[] = {{0, {"OkBtn"}},
                 {1, {"OkBtn", "CancelBtn"}},
                 {2, {"AbortBtn", "RetryBtn", "IgnoreBtn"}},
                 {3, {"YesBtn", "NoBtn", "CancelBtn"}},
                 {4, {"YesBtn", "NoBtn"}},
                 {5, {"RetryBtn", "CancelBtn"}},
                 {6, {"CancelBtn", "RetryBtn", "ContinueBtn"}}};
    // These equal the Win32 IDOK to IDNO values and IDCONTINUE. The retry button of type 6 returns
    // 4 just as in types 2 and 5, not IDTRYAGAIN (10).
    const QHash<QString, UINT> codes{{"OkBtn", 1},    {"CancelBtn", 2}, {"AbortBtn", 3}, {"RetryBtn", 4},
                                     {"IgnoreBtn", 5}, {"YesBtn", 6},    {"NoBtn", 7},    {"ContinueBtn", 11}};
    for (const auto &t : types) {
        for (const QString &pressed : t.buttons) {
            QStringList shown;
            const UINT result = ask(t.type, [&](WindowImplBase *box) {
                CPaintManagerUI &pm = box->paintManager();
                int lastLeft = -1;
                for (const QString &name : t.buttons) {
                    CControlUI *b = pm.FindControl(name.toStdWString().c_str());
                    // A name is recorded only if its button exists and lies right of the one
                    // recorded before it, so a missing or misplaced button leaves a gap and the
                    // list comparison fails. Starting from -1 lets a button at x = 0 count.
                    if (b && b->GetPos().left > lastLeft) {
                        shown.append(name);
                        lastLeft = b->GetPos().left;
                        EXPECT_EQ(b->GetWidth(), 45);
                        EXPECT_EQ(b->GetHeight(), 20);
                    }
                }
                duitest::click(*box, pm, pressed);
            });
            EXPECT_EQ(shown, t.buttons) << t.type;
            EXPECT_EQ(result, codes.value(pressed)) << t.type << " " << pressed.toStdString();
        }
    }
}

TEST_F(MessageBoxTest, OkButtonTextDependsOnTheTypeAndImageButtonsAreCutFromTheSprite)
{
    QString okText;
    ask(0, [&](WindowImplBase *box) {
        okText = box->paintManager().FindControl(L"OkBtn")->GetText().toQString();
        box->Close(1);
    });
    EXPECT_EQ(okText, QStringLiteral("知道了"));
    ask(1, [&](WindowImplBase *box) {
        okText = box->paintManager().FindControl(L"OkBtn")->GetText().toQString();
        box->Close(1);
    });
    EXPECT_EQ(okText, QStringLiteral("确定"));

    const QImage sprite(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin/Skin/Button.png"));
    // The sheet holds seven 45-pixel cells across and two 20-pixel rows; the cell offset used
    // below holds only for this size.
    ASSERT_EQ(sprite.size(), QSize(315, 40));
    QRgb shownRetry = 0;
    const UINT r = ask(6, [&](WindowImplBase *box) {
        CControlUI *retry = box->paintManager().FindControl(L"RetryBtn");
        const RECT pos = retry->GetPos();
        // The middle of the 45 by 20 button: 45 / 2 = 22 and 20 / 2 = 10.
        shownRetry = duitest::grab(*box).pixel(pos.left + 22, pos.top + 10);
        box->Close(4);
    });
    EXPECT_EQ(r, 4u);
    // The retry image is the third cell, starting at x = 2 * 45 = 90, so its middle is at 112. The
    // mask drops the alpha byte and compares colour only.
    EXPECT_EQ(shownRetry & 0xFFFFFF, sprite.pixel(90 + 22, 10) & 0xFFFFFF);
}

TEST_F(MessageBoxTest, EscapeAndEnterLeaveTheBoxOpenForItsButtons)
{
    bool stayed = false;
    const UINT r = ask(1, [&](WindowImplBase *box) {
        for (const WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)})
            ::SendMessageW(*box, WM_KEYDOWN, key, 0);
        // Lets a close that a key might have posted take effect before visibility is read.
        duitest::settle();
        stayed = ::IsWindowVisible(*box);
        duitest::click(*box, box->paintManager(), "OkBtn");
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(r, 1u);
}

TEST_F(MessageBoxTest, CloseButtonAndUnknownTypeReturnEight)
{
    // Starts at -1 so that the expected 0 can only come from the callback having counted an empty
    // row.
    int buttons = -1;
    const UINT r = ask(9, [&](WindowImplBase *box) {
        auto *row = static_cast<CContainerUI *>(box->paintManager().FindControl(L"ButtonLayout"));
        buttons = row->GetCount();
        duitest::click(*box, box->paintManager(), "closebtn");
    });
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(r, 8u);
}

TEST_F(MessageBoxTest, LongMessageGrowsTheBoxByTheMissingLinesAndAShortOneKeepsItsSize)
{
    int shortHeight = 0, longHeight = 0, lineHeight = 0, textHeight = 0;
    ask(0, [&](WindowImplBase *box) {
        RECT rc;
        ::GetClientRect(*box, &rc);
        shortHeight = rc.bottom - rc.top;
        auto *text = static_cast<CTQMessageUI *>(box->paintManager().FindControl(L"MsgText"));
        lineHeight = text->measureText().cy;
        textHeight = text->GetFixedHeight();
        box->Close(1);
    }, "Short");
    EXPECT_EQ(shortHeight, 160);
    EXPECT_EQ(textHeight, lineHeight);

    const QString longText = QString("A long message that will not fit on one line of the box. ").repeated(6);
    int areaHeight = 0, lines = 0;
    ask(0, [&](WindowImplBase *box) {
        RECT rc;
        ::GetClientRect(*box, &rc);
        longHeight = rc.bottom - rc.top;
        auto *text = static_cast<CTQMessageUI *>(box->paintManager().FindControl(L"MsgText"));
        auto *area = static_cast<CContainerUI *>(box->paintManager().FindControl(L"TextArea"));
        const SIZE need = text->measureText();
        const int width = area->GetWidth() - area->GetInset().left - area->GetInset().right;
        // Rounds up the one-line width over the room per line: 1000 pixels in 300 give (1000 +
        // 299) / 300 = 4 lines. The count comes from widths alone, not from where words break.
        lines = (need.cx + width - 1) / width;
        textHeight = text->GetFixedHeight();
        areaHeight = lines * need.cy;
        EXPECT_EQ(text->GetFixedWidth(), width);
        box->Close(1);
    }, longText);
    EXPECT_GT(lines, 2);
    EXPECT_EQ(textHeight, areaHeight);
    // The skin's text area offers 160 - 30 (title) - 20 (buttons) - 15 (foot) - 20 (insets) = 75
    // pixels; the box grows by what the lines need beyond that.
    ASSERT_GT(areaHeight, 75);
    // With 5 lines of 20 pixels the text needs 100, so the box would be 160 + 100 - 75 = 185 high.
    EXPECT_EQ(longHeight, 160 + areaHeight - 75);
}

TEST_F(MessageBoxTest, LinkWithoutTargetOpensTheLinkTextItself)
{
    QStringList opened;
    win32::setShellRunnerForTesting([&](const QString &, const QStringList &args, bool) {
        // The target is the last argument; value() gives an empty string instead of failing if
        // there are no arguments.
        opened.append(args.value(args.size() - 1));
        return 0;
    });
    ask(0, [&](WindowImplBase *box) {
        CControlUI *link = box->paintManager().FindControl(L"LinkText");
        EXPECT_TRUE(link->IsVisible());
        // The label wraps the address in markup, while the address that gets opened must be the
        // bare text.
        EXPECT_EQ(link->GetText().toQString(), "{a}{f 1}{u}https://example.test/help{/u}{/f}{/a}");
        // Only the link line opens the target.
        box->paintManager().SendNotify(box->paintManager().FindControl(L"WarningText"), L"link");
        box->paintManager().SendNotify(link, L"link");
        box->Close(1);
    }, "See", "https://example.test/help");
    // The runner writes to a local list by reference, so it has to be removed before this test
    // returns.
    win32::setShellRunnerForTesting(nullptr);
    EXPECT_EQ(opened, QStringList{"https://example.test/help"});
}

TEST_F(MessageBoxTest, TextAreaWithoutWidthLeavesTheBoxAsItIs)
{
    int height = 0;
    duitest::answerNextModal([&](CWindowWnd *w) {
        auto *box = static_cast<WindowImplBase *>(w);
        duitest::layout(*box);
        RECT rc;
        ::GetClientRect(*box, &rc);
        height = rc.bottom - rc.top;
        box->Close(1);
    });
    // The message box skin with an inset wider than the box.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Skin"));
    QFile in(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin/Skin/TQMessageBox.xml"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray xml = in.readAll();
    // The search text must match the skin file exactly, since replace() changes nothing when it
    // finds no match. Insets of 200 on both sides leave no positive width to divide the text into
    // lines.
    xml.replace("inset=\"20,15,20,5\"", "inset=\"200,15,200,5\"");
    QFile out(dir.filePath("Skin/TQMessageBox.xml"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml);
    // Closing writes out the buffered XML before the box loads it.
    out.close();
    CPaintManagerUI::SetResourcePath(dir.path().toStdWString().c_str());
    EXPECT_EQ(showTQMessageBox(0, "Some text that is long enough", "c", 0), 1u);
    EXPECT_EQ(height, 160);
}

// The label's text style after each attribute in turn, from the default DT_EXTERNALLEADING.
TEST(MessageTextStyleTest, AttributesSetAndClearTheirFlagsInOrder)
{
    struct Case
    {
        std::vector<std::pair<const wchar_t *, const wchar_t *>> attributes;
        UINT style;
    };
    const UINT base = CTQMessageUI::kExternalLeading;
    // DT_LEFT and DT_TOP are 0, so "left" and "top" show only through the flags they clear. "left"
    // and "right" also drop vertical centring, while "top" keeps the horizontal flag; "bottom"
    // replaces DT_VCENTER. The value "true" is matched by case, so "TRUE" switches the ellipsis
    // off again. "multiline" sets and clears two flags together.
    const Case cases[] = {
        {{{L"align", L"center"}}, base | DT_CENTER},
        {{{L"align", L"right"}}, base | DT_RIGHT},
        // "vcenter" contains "center", so it centres horizontally too.
        {{{L"align", L"vcenter"}}, base | DT_CENTER | DT_VCENTER},
        {{{L"align", L"vcenter bottom"}}, base | DT_CENTER | DT_BOTTOM},
        {{{L"align", L"center vcenter"}, {L"align", L"right"}}, base | DT_RIGHT},
        {{{L"align", L"right vcenter"}, {L"align", L"left"}}, base},
        {{{L"align", L"vcenter bottom"}, {L"align", L"top"}}, base | DT_CENTER},
        {{{L"endellipsis", L"true"}}, base | DT_END_ELLIPSIS},
        {{{L"endellipsis", L"true"}, {L"endellipsis", L"TRUE"}}, base},
        {{{L"multiline", L"true"}}, base | DT_WORDBREAK | CTQMessageUI::kEditControl},
        {{{L"multiline", L"true"}, {L"multiline", L"false"}}, base},
    };
    for (const Case &c : cases) {
        // A new label per case, so flags build up only within that case's own attribute list.
        CTQMessageUI text;
        QStringList applied;
        for (const auto &[name, value] : c.attributes) {
            text.SetAttribute(name, value);
            applied.append(QString::fromWCharArray(name) + "=" + QString::fromWCharArray(value));
        }
        EXPECT_EQ(text.textStyle(), c.style) << applied.join(' ').toStdString();
    }
}

} // namespace

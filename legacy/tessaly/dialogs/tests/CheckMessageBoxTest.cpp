// The question box with a check box: every button set and its result bits, the check bit only on
// accepting buttons, the warning line following the check box, growth to fit the message, and a
// text area without room.
#include "dialogs/CTQCheckMessageBox.h"
#include "dialogs/CTQMessageUI.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"

#include "Win32TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;

namespace {

// Runs the modal box for real and answers it from inside its own message loop, so each test sees
// the same return value as a caller would.
class CheckMessageBoxTest : public ::testing::Test
{
protected:
    // Repeated for each test, because the one without text width points the resource path at a
    // temporary folder.
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
    }
    void TearDown() override { duitest::settle(); }

    UINT ask(int set, std::function<void(WindowImplBase *)> answer, const QString &message = "Hello",
             const QString &check = "Do not ask again", const QString &warning = "Applies to every class")
    {
        // The answer is queued first because showCheckMessageBox returns only once the box has
        // closed. For the same reason every answer has to close the box, by a click or by Close.
        // The layout comes before it, as positions and clicks need the controls' rectangles.
        duitest::answerNextModal([answer](CWindowWnd *w) {
            auto *box = static_cast<WindowImplBase *>(w);
            duitest::layout(*box);
            answer(box);
        });
        return showCheckMessageBox(0, message, "Caption", set, check, warning);
    }

    // The pointer is good only while the box is open, so it is used inside an answer.
    static CCheckBoxUI *check(WindowImplBase *box)
    {
        return static_cast<CCheckBoxUI *>(box->paintManager().FindControl(L"TQCheck"));
    }
};

// Opens a new box for every combination of set, tick and button, since each press ends the one it
// is made in.
TEST_F(CheckMessageBoxTest, EverySetShowsItsButtonsAndEachPressReturnsItsBitWithTheCheckOnlyWhenAccepting)
{
    const struct
    {
        int set;
        QStringList buttons;
    } sets[] = {{0, {"OkBtn"}},
                {1, {"OkBtn", "CancelBtn"}},
                {2, {"AbortBtn", "RetryBtn", "IgnoreBtn"}},
                {3, {"YesBtn", "NoBtn", "CancelBtn"}},
                {4, {"YesBtn", "NoBtn"}},
                {5, {"RetryBtn", "CancelBtn"}},
                {6, {"CancelBtn", "RetryBtn", "ContinueBtn"}}};
    // Each button has its own bit, so the check flag 0x200 can be added without clashing with any
    // of them.
    const QHash<QString, UINT> bits{{"OkBtn", 2},    {"CancelBtn", 4}, {"AbortBtn", 8}, {"RetryBtn", 16},
                                    {"IgnoreBtn", 32}, {"YesBtn", 64},   {"NoBtn", 128},  {"ContinueBtn", 256}};
    const QStringList neverChecked{"CancelBtn", "NoBtn"};
    for (const auto &s : sets) {
        for (bool ticked : {false, true}) {
            for (const QString &pressed : s.buttons) {
                QStringList shown;
                const UINT result = ask(s.set, [&](WindowImplBase *box) {
                    CPaintManagerUI &pm = box->paintManager();
                    // The names are walked in their expected order, and one is recorded only if it
                    // lies to the right of the last. A missing or misplaced button therefore makes
                    // the list differ. Starting at -1 admits a button at 0.
                    int lastLeft = -1;
                    for (const QString &name : s.buttons) {
                        CControlUI *b = pm.FindControl(name.toStdWString().c_str());
                        if (b && b->GetPos().left > lastLeft) {
                            shown.append(name);
                            lastLeft = b->GetPos().left;
                            EXPECT_EQ(b->GetWidth(), 45);
                            EXPECT_EQ(b->GetHeight(), 20);
                        }
                    }
                    // The tick has to come before the press, which closes the box.
                    if (ticked)
                        duitest::click(*box, pm, "TQCheck");
                    duitest::click(*box, pm, pressed);
                });
                EXPECT_EQ(shown, s.buttons) << s.set;
                // Set 3 with the box ticked gives 64 + 512 = 576 for YesBtn, but plain 128 for
                // NoBtn.
                const UINT expected = bits.value(pressed) | (ticked && !neverChecked.contains(pressed) ? 0x200 : 0);
                EXPECT_EQ(result, expected) << s.set << " " << pressed.toStdString() << " " << ticked;
            }
        }
    }
    // The box the main windows ask most: OK with the check box ticked.
    EXPECT_EQ(ask(1, [](WindowImplBase *box) {
                  duitest::click(*box, box->paintManager(), "TQCheck");
                  duitest::click(*box, box->paintManager(), "OkBtn");
              }),
              514u);
}

TEST_F(CheckMessageBoxTest, ButtonTextsOfTheTextSets)
{
    // The same button reads differently from set to set. In set 3 YesBtn has no text at all, as
    // that set shows pictures.
    const struct
    {
        int set;
        const char *button;
        QString text;
    } cases[] = {{0, "OkBtn", QStringLiteral("知道了")}, {1, "OkBtn", QStringLiteral("确定")},
                 {4, "YesBtn", QStringLiteral("是")},   {3, "YesBtn", QString()}};
    for (const auto &c : cases) {
        QString text;
        ask(c.set, [&](WindowImplBase *box) {
            // Copied out while the box is open, since its controls go with it.
            text = box->paintManager().FindControl(QString(c.button).toStdWString().c_str())->GetText().toQString();
            box->Close(1);
        });
        EXPECT_EQ(text, c.text) << c.set;
    }
}

TEST_F(CheckMessageBoxTest, CloseButtonNeverReportsTheCheckAndAnUnknownSetHasNoButtons)
{
    // Starts at -1, so that a 0 afterwards also proves the answer ran.
    int count = -1;
    const UINT r = ask(7, [&](WindowImplBase *box) {
        count = static_cast<CContainerUI *>(box->paintManager().FindControl(L"ButtonLayout"))->GetCount();
        duitest::click(*box, box->paintManager(), "TQCheck");
        // With no button in the row, the title's close button ends the box. The result is 1
        // without 0x200, although the box was ticked just before.
        duitest::click(*box, box->paintManager(), "closebtn");
    });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(r, 1u);
}

TEST_F(CheckMessageBoxTest, WarningLineIsShownExactlyWhileTheBoxIsTicked)
{
    // Filled inside the answer and compared after the box has closed: hidden at first, shown once
    // ticked, hidden again once unticked.
    QList<bool> seen;
    ask(1, [&](WindowImplBase *box) {
        CControlUI *warning = box->paintManager().FindControl(L"WaringText");
        EXPECT_EQ(warning->GetText().toQString(), "Applies to every class");
        EXPECT_TRUE(check(box)->IsVisible());
        EXPECT_EQ(check(box)->GetText().toQString(), "Do not ask again");
        seen << warning->IsVisible();
        duitest::click(*box, box->paintManager(), "TQCheck");
        seen << warning->IsVisible();
        duitest::click(*box, box->paintManager(), "TQCheck");
        seen << warning->IsVisible();
        box->Close(1);
    });
    EXPECT_EQ(seen, (QList<bool>{false, true, false}));

    // Without texts the check box stays hidden and the warning keeps the skin's text, yet it still
    // follows the check box.
    seen.clear();
    ask(1, [&](WindowImplBase *box) {
        CControlUI *warning = box->paintManager().FindControl(L"WaringText");
        EXPECT_FALSE(check(box)->IsVisible());
        EXPECT_EQ(warning->GetText().toQString(), QStringLiteral("勾选后生效"));
        seen << warning->IsVisible();
        // Set from code, as the check box is hidden here. It also shows that the warning follows
        // the state itself and not the click.
        check(box)->SetCheck(true);
        seen << warning->IsVisible();
        box->Close(1);
    }, "Hello", QString(), QString());
    EXPECT_EQ(seen, (QList<bool>{false, true}));
}

TEST_F(CheckMessageBoxTest, LongMessageGrowsTheBoxByTheMissingLinesAndAShortOneKeepsItsSize)
{
    // Returns the client height of a box showing the message and hands back the line count, the
    // line height and the room the skin leaves, so the caller can work out the expected growth.
    auto heightFor = [&](const QString &message, int *lines, int *lineHeight, int *available) {
        int height = 0;
        ask(0, [&](WindowImplBase *box) {
            RECT rc;
            ::GetClientRect(*box, &rc);
            height = rc.bottom - rc.top;
            auto *text = static_cast<CTQMessageUI *>(box->paintManager().FindControl(L"MsgText"));
            auto *area = static_cast<CContainerUI *>(box->paintManager().FindControl(L"TextArea"));
            // The unwrapped size: cx is the full length on one line and cy the height of that
            // line.
            const SIZE need = text->measureText();
            // The room between the insets. The count below rounds up: a text 700 long in a width
            // of 300 needs (700 + 299) / 300 = 3 lines, and one of exactly 600 needs 2.
            const int width = area->GetWidth() - area->GetInset().left - area->GetInset().right;
            *lines = need.cx <= width ? 1 : (need.cx + width - 1) / width;
            *lineHeight = need.cy;
            EXPECT_EQ(text->GetFixedHeight(), *lines * need.cy);
            EXPECT_EQ(text->GetFixedWidth(), width);
            box->Close(1);
        }, message);
        // The skin's text area: 180 - 30 (title) - 20 (buttons) - 15 (foot) - 20 (insets); the
        // check box row is visible, the warning hidden.
        *available = 180 - 30 - 20 - 15 - 20 - 20;
        return height;
    };
    int lines = 0, lineHeight = 0, available = 0;
    // 180 is the skin's own height, which a message that fits must leave alone.
    EXPECT_EQ(heightFor("Short", &lines, &lineHeight, &available), 180);
    EXPECT_EQ(lines, 1);
    const int grown = heightFor(QString("A message far too long for one line of this box. ").repeated(8), &lines,
                                &lineHeight, &available);
    // The available room comes to 75. The text has to exceed it, or the growth expected next would
    // be zero or negative.
    ASSERT_GT(lines * lineHeight, available);
    // The box grows only by what is missing: 8 lines of 15 need 120, which is 45 beyond 75, and
    // would give 225.
    EXPECT_EQ(grown, 180 + lines * lineHeight - available);
}

TEST_F(CheckMessageBoxTest, TextAreaWithoutWidthLeavesTheBoxAsItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Skin"));
    QFile in(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin/Skin/TQCheckMessageBox.xml"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray xml = in.readAll();
    // Works on a copy of the real skin, so all else stays the same. The searched text must match
    // the skin file to the letter, because replace changes nothing when it finds no match. The new
    // insets take 400 from the width, leaving none for the message.
    xml.replace("inset=\"20,15,20,5\"", "inset=\"200,15,200,5\"");
    QFile out(dir.filePath("Skin/TQCheckMessageBox.xml"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml);
    // Flushes the changed skin before the box reads it.
    out.close();
    CPaintManagerUI::SetResourcePath(dir.path().toStdWString().c_str());
    int height = 0;
    // The box must still open and return OkBtn's bit, even though the message cannot be wrapped
    // into any width.
    EXPECT_EQ(ask(0, [&](WindowImplBase *box) {
                  RECT rc;
                  ::GetClientRect(*box, &rc);
                  height = rc.bottom - rc.top;
                  duitest::click(*box, box->paintManager(), "OkBtn");
              }, "Some text that is long enough to need lines"),
              2u);
    // The skin's height, the same as for a short message: no growth is worked out without a width.
    EXPECT_EQ(height, 180);
}

} // namespace

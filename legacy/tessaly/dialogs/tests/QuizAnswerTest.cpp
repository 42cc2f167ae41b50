// The quiz window: the set-up page's letters and buttons, single and multiple choice, the verdict
// pages, and a whole quiz from the teacher's start through four students' answers to the result
// file and the teacher's figures.
#include "dialogs/CAnswerOptionWnd.h"
#include "dialogs/CAnswerResultWnd.h"
#include "dialogs/DialogHelpers.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/Utilities.h"
#include "controls/CTQColumnChartUI.h"
#include "protocol/ProtocolRecords.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"

#include "ChildTestRun.h"
#include "DialogTestSupport.h"
#include "Win32TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <memory>

using namespace DuiLib;
using namespace tessaly;

namespace {

// Plays the teacher and the students of a quiz in one process, clicking through the real pages and
// reading the outcome from their controls, CGlobalContext and the CSV file. The fixture puts user
// 1 in room 55; student() builds an answering page from a 12-byte record and passes it to show(),
// which creates it, lays it out and registers it as the poll window. Windows that a click opens
// are found through the handles in the context and turned into objects by windowOf(). No protocol
// is attached, so the whole-quiz case posts the students' answers to the result window itself.
template <class W>
W *windowOf(HWND hwnd)
{
    // The user data holds a CWindowWnd pointer, so the cast goes through that base before it goes
    // down to W. Nothing checks the class: the caller must know which window the handle belongs
    // to.
    return static_cast<W *>(reinterpret_cast<CWindowWnd *>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

class QuizAnswerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        dialogtest::loadUiTexts();
        CGlobalContext *ctx = CGlobalContext::instance();
        ctx->userInfo().userId = 1;
        ctx->roomInfo().roomId = 55;
        // The context is one object for the whole process; handles left from an earlier case would
        // be taken for this case's windows here and in TearDown.
        ctx->setPollWnd(0);
        ctx->setPollResultWnd(0);
    }
    void TearDown() override
    {
        CGlobalContext *ctx = CGlobalContext::instance();
        for (HWND h : {ctx->pollWnd(), ctx->pollResultWnd()})
            if (h && ::IsWindow(h))
                ::PostMessage(h, WM_CLOSE, 0, 0);
        for (CWindowWnd *w : open_)
            if (::IsWindow(w->GetHWND()))
                w->Close(0);
        // The closes above are posted, so they take effect only once messages are handled;
        // settling last keeps them out of the next case.
        duitest::settle();
    }

    // Hands the window back so that a test can create and show it in one expression. The layout
    // comes before any click, as the controls have no positions until then.
    CAnswerOptionWnd *show(CAnswerOptionWnd *w)
    {
        // An ASSERT cannot stand here, since it returns without a value and this method returns
        // the window.
        EXPECT_TRUE(w->Create(0, L"PollWnd", 0x96C80000, 0));
        duitest::layout(*w);
        CGlobalContext::instance()->setPollWnd(w->GetHWND());
        open_.append(w);
        return w;
    }
    // The option count comes from the record, but the marked letters are passed separately and
    // must agree with its mask: bit 0 is A, so 0x2 goes with "B" and 0x5 with "AC".
    CAnswerOptionWnd *student(const std::uint8_t record[12], const wchar_t *marked)
    {
        auto *w = new CAnswerOptionWnd(nullptr, CAnswerOptionWnd::Answering, record);
        const QuizRecord q = QuizRecord::fromBytes(record);
        w->setOptions(L"ABCDEFGH", q.optionCount);
        w->setMarkedOptions(marked, int(wcslen(marked)));
        return show(w);
    }
    // The name must be that of a control in the page, because the lookup result is used unchecked.
    static bool enabled(CAnswerOptionWnd *w, const wchar_t *name)
    {
        return w->paintManager().FindControl(name)->IsEnabled();
    }
    // Counts the controls OptionA to OptionH that can be found, so a letter taken away must leave
    // the page and not merely be hidden. With five letters, A to E are found and F to H add 0.
    static int optionCount(CAnswerOptionWnd *w)
    {
        int n = 0;
        for (QChar c : QStringLiteral("ABCDEFGH"))
            n += w->paintManager().FindControl((QStringLiteral("Option") + c).toStdWString().c_str()) ? 1 : 0;
        return n;
    }

    // Windows for TearDown to close. show() adds its own; a test adds those that a click opened.
    QList<CWindowWnd *> open_;
};

TEST_F(QuizAnswerTest, SetUpPageGrowsFromTwoToEightLettersAndRemembersTheCount)
{
    // The remembered count is static and outlives its window, so it is set here to make the start
    // independent of the cases run before.
    CAnswerOptionWnd::setLastOptionCount(2);
    CAnswerOptionWnd *w = show(new CAnswerOptionWnd(nullptr, CAnswerOptionWnd::SetUp));
    CPaintManagerUI &pm = w->paintManager();
    EXPECT_EQ(optionCount(w), 2);
    // Two letters are the minimum, so there is nothing to take away, and the start stays disabled
    // while no letter is marked.
    EXPECT_FALSE(enabled(w, L"teacherMinusOptionBtn"));
    EXPECT_FALSE(enabled(w, L"teacherStartAnswerBtn"));
    EXPECT_TRUE(pm.FindControl(L"closebtn")->IsVisible());
    // Six clicks go from two letters to eight; the last two meet a disabled button and must change
    // nothing.
    for (int i = 0; i < 8; ++i)
        duitest::click(*w, pm, "teacherAddOptionBtn");
    EXPECT_EQ(optionCount(w), 8);
    EXPECT_FALSE(enabled(w, L"teacherAddOptionBtn"));
    EXPECT_TRUE(enabled(w, L"teacherMinusOptionBtn"));
    EXPECT_EQ(CAnswerOptionWnd::lastOptionCount(), 8);
    // The second row sits below the first.
    duitest::layout(*w);
    // A row holds four letters, so E is the first of the second row.
    EXPECT_GT(pm.FindControl(L"OptionE")->GetPos().top, pm.FindControl(L"OptionA")->GetPos().bottom);

    // Mark H and remove it: nothing is marked any more, so the start is disabled again.
    duitest::click(*w, pm, "OptionH");
    EXPECT_TRUE(enabled(w, L"teacherStartAnswerBtn"));
    // From eight letters to five: the first click already removes H and its mark with it.
    for (int i = 0; i < 3; ++i)
        duitest::click(*w, pm, "teacherMinusOptionBtn");
    EXPECT_FALSE(enabled(w, L"teacherStartAnswerBtn"));
    EXPECT_TRUE(enabled(w, L"teacherAddOptionBtn"));
    EXPECT_EQ(optionCount(w), 5);
    w->Close(0);
    duitest::settle();

    // The next set-up page starts with the five letters in two rows.
    CAnswerOptionWnd *next = show(new CAnswerOptionWnd(nullptr, CAnswerOptionWnd::SetUp));
    EXPECT_EQ(optionCount(next), 5);
    // Three clicks reach the minimum of two, and the other two must have no effect.
    for (int i = 0; i < 5; ++i)
        duitest::click(*next, next->paintManager(), "teacherMinusOptionBtn");
    EXPECT_EQ(optionCount(next), 2);
    EXPECT_FALSE(enabled(next, L"teacherMinusOptionBtn"));
}

TEST_F(QuizAnswerTest, SingleChoiceKeepsOneLetterAndMultipleChoiceAny)
{
    std::uint8_t record[12];
    // The fields are room, quiz id, multiple-choice flag, option count and mask of correct
    // letters: here a single choice from three letters with B correct.
    QuizRecord{55, 9, 0, 3, 0x2}.toBytes(record);
    CAnswerOptionWnd *single = student(record, L"B");
    CPaintManagerUI &pm = single->paintManager();
    EXPECT_EQ(pm.FindControl(L"AnswerLabel")->GetText().toQString(), QStringLiteral("答题器(单选)"));
    EXPECT_EQ(pm.FindControl(L"OptionA")->GetPadding().left, 68);
    EXPECT_FALSE(enabled(single, L"SubmitAnswerBtn"));
    // In a single choice the click on C replaces A instead of joining it.
    duitest::click(*single, pm, "OptionA");
    duitest::click(*single, pm, "OptionC");
    EXPECT_EQ(single->chosenLetters(), "C");
    EXPECT_TRUE(enabled(single, L"SubmitAnswerBtn"));
    EXPECT_FALSE(pm.FindControl(L"closebtn")->IsVisible());
    single->Close(0);
    duitest::settle();

    QuizRecord{55, 9, 1, 4, 0x5}.toBytes(record);
    CAnswerOptionWnd *multiple = student(record, L"AC");
    EXPECT_EQ(multiple->paintManager().FindControl(L"AnswerLabel")->GetText().toQString(), QStringLiteral("答题器(多选)"));
    // B is not among the marked letters, yet it can be chosen: the page takes any offered letter
    // and leaves the judging to the submit. Bits 0, 1 and 2 then give the mask 0x7.
    for (const char *o : {"OptionA", "OptionB", "OptionC"})
        duitest::click(*multiple, multiple->paintManager(), o);
    EXPECT_EQ(multiple->chosenLetters(), "ABC");
    EXPECT_EQ(multiple->chosenMask(), 0x7);
}

// Before its first layout the answering page has no current height; its rows still sit in the middle.
TEST_F(QuizAnswerTest, AnsweringRowsAreCentredInTheirPage)
{
    struct Case
    {
        std::uint8_t count;
        int rowsHeight;
    };
    // Three and four letters fill one row of 43; six and eight need two rows, 106 in all.
    for (const Case c : {Case{3, 43}, Case{4, 43}, Case{6, 106}, Case{8, 106}}) {
        SCOPED_TRACE(c.count);
        std::uint8_t record[12];
        QuizRecord{55, 9, 0, c.count, 0x1}.toBytes(record);
        CAnswerOptionWnd *w = student(record, L"A");
        CPaintManagerUI &pm = w->paintManager();
        const RECT page = pm.FindControl(L"studentOptionVLayout")->GetPos();
        const RECT first = pm.FindControl(L"OptionA")->GetPos();
        const int height = page.bottom - page.top;
        // The space left over is halved in whole pixels: a page 200 high with one row of 43 would
        // put the row at 157 / 2 = 78.
        EXPECT_EQ(first.top - page.top, (height - c.rowsHeight) / 2);
        w->Close(0);
        duitest::settle();
    }
}

TEST_F(QuizAnswerTest, EscapeAndEnterLeaveTheSetUpAndTheAnsweringPagesOpen)
{
    std::uint8_t record[12];
    QuizRecord{55, 9, 1, 4, 0x5}.toBytes(record);
    CAnswerOptionWnd *answering = student(record, L"AC");
    for (CAnswerOptionWnd *w : {show(new CAnswerOptionWnd(nullptr, CAnswerOptionWnd::SetUp)), answering}) {
        const HWND hwnd = w->GetHWND();
        // Stops the test on failure, because the answering page is clicked again below and must
        // still exist.
        ASSERT_EQ(dialogtest::keyThatCloses(hwnd), WPARAM(0));
    }
    // A lone B afterwards shows that the keys chose no letter and that the page still takes
    // clicks.
    duitest::click(*answering, answering->paintManager(), "OptionB");
    EXPECT_EQ(answering->chosenLetters(), "B");
}

TEST_F(QuizAnswerTest, WholeQuizFromTheTeachersStartToTheFiguresAndTheFile)
{
    // The start opens the quiz file, which stays open for the rest of the process: the quiz runs in
    // a child process of its own.
    if (!qortest::runningAsTestChild()) {
        qortest::runCurrentTestInChild();
        return;
    }
    QTemporaryDir dir;
    CGlobalContext *ctx = CGlobalContext::instance();
    OptionInfo options = ctx->options();
    // Has to be set before the start button is clicked, as the quiz file is created in this folder
    // at that moment.
    options.recordpath = CString(dir.path().toStdWString().c_str());
    ctx->setOptions(options);
    // The path separator in the name must not lead out of the folder; the file is looked up below
    // as ".._物理_3_" and the rest.
    ctx->roomInfo().roomName = CString(L"../物理");
    ctx->roomInfo().classId = 3;
    ctx->clearPollMembers();
    // User 1 is the teacher and is on the roster too, which lets the file check show that the
    // teacher is not listed as unanswered.
    for (std::uint32_t id : {1u, 10u, 11u, 12u, 13u, 14u}) {
        PollMember m;
        m.userId = id;
        m.name = CString(QString("user%1").arg(id).toStdWString().c_str());
        m.screenName = CString(QString("nick%1").arg(id).toStdWString().c_str());
        ctx->addPollMember(m);
    }
    ctx->setPollCount(5);
    // Member 14 answered a quiz that was closed without being ended; this one starts with nobody
    // answered, so 14 is written as not answering it.
    ctx->markPollAnswered(14);

    // The teacher offers four letters, A and C correct.
    CAnswerOptionWnd::setLastOptionCount(4);
    CAnswerOptionWnd *teacher = show(new CAnswerOptionWnd(nullptr, CAnswerOptionWnd::SetUp));
    duitest::click(*teacher, teacher->paintManager(), "OptionA");
    duitest::click(*teacher, teacher->paintManager(), "OptionC");
    duitest::click(*teacher, teacher->paintManager(), "teacherStartAnswerBtn");
    duitest::settle();
    // The start swaps the windows: the set-up page gives up its place in the context and the
    // result window registers itself.
    EXPECT_EQ(ctx->pollWnd(), HWND(0));
    ASSERT_TRUE(ctx->pollResultWnd());
    auto *result = windowOf<CAnswerResultWnd>(ctx->pollResultWnd());
    open_.append(result);
    duitest::layout(*result);
    const QuizRecord started = QuizRecord::fromBytes(ctx->pollInfo());
    EXPECT_EQ(started.optionCount, 4);
    // A is bit 0 and C is bit 2, so 1 + 4 = 5; two marked letters also make the quiz a multiple
    // choice.
    EXPECT_EQ(started.mask, 0x5);
    EXPECT_EQ(started.multiple, 1);
    EXPECT_EQ(started.roomId, 55u);

    // The students answer by clicks; the main window hands each answer to the result window. The
    // chosen letters follow the letter order, not the order of the clicks.
    const struct
    {
        std::uint32_t user;
        QStringList clicks;
        // Expected both as the mode of the page that follows the submit and as the poll state kept
        // in the context.
        int verdict;
        QString chosen;
    } students[] = {{10, {"OptionA", "OptionC"}, CAnswerOptionWnd::Right, "AC"},
                    {11, {"OptionA"}, CAnswerOptionWnd::Wrong, "A"},
                    {12, {"OptionC", "OptionA"}, CAnswerOptionWnd::Right, "AC"},
                    {13, {"OptionC", "OptionB", "OptionA"}, CAnswerOptionWnd::Wrong, "ABC"}};
    for (const auto &s : students) {
        CAnswerOptionWnd *w = student(ctx->pollInfo(), L"AC");
        for (const QString &c : s.clicks)
            duitest::click(*w, w->paintManager(), c);
        EXPECT_EQ(w->chosenLetters(), s.chosen);
        // Read before the submit, which replaces this page with the verdict page; w is not used
        // after that click.
        const std::uint16_t mask = w->chosenMask();
        duitest::click(*w, w->paintManager(), "SubmitAnswerBtn");
        duitest::settle();
        ASSERT_TRUE(ctx->pollWnd());
        auto *verdict = windowOf<CAnswerOptionWnd>(ctx->pollWnd());
        open_.append(verdict);
        EXPECT_EQ(verdict->mode(), s.verdict);
        EXPECT_EQ(ctx->pollState(), std::uint32_t(s.verdict));
        if (s.verdict == CAnswerOptionWnd::Wrong) {
            duitest::layout(*verdict);
            CPaintManagerUI &pm = verdict->paintManager();
            // Searched below incorrectLayout, so that a label of the same name elsewhere in the
            // page cannot be picked up.
            EXPECT_EQ(pm.FindSubControlByName(pm.FindControl(L"incorrectLayout"), L"rightKeyLabel")->GetText().toQString(),
                      QStringLiteral("正确答案：AC"));
            EXPECT_EQ(pm.FindControl(L"yourchoiceLabel")->GetText().toQString(), QStringLiteral("你的答案：") + s.chosen);
        }
        verdict->Close(0);
        duitest::settle();

        // Stands in for the main window. The two records travel as raw pointers in the message,
        // and release() gives up the test's ownership of them.
        auto record = std::make_unique<PollRecord>();
        QuizRecord{55, started.quizId, mask != 0x5, 4, mask}.toBytes(record->id);
        auto answer = std::make_unique<QuizAnswerRecord>();
        answer->userId = s.user;
        answer->userName = QString("user%1").arg(s.user);
        answer->screenName = QString("nick%1").arg(s.user);
        ::PostMessage(result->GetHWND(), CAnswerResultWnd::kAnswerMessage, WPARAM(answer.release()),
                      LPARAM(record.release()));
        // Each answer is handled before the next student starts, which fixes the order of the
        // lines in the file.
        duitest::settle();
    }
    EXPECT_EQ(result->answeredCount(), 4);
    // Users 10 and 12 are right, 2 of 4. A was chosen by all four, B by user 13 alone, and C by
    // 10, 12 and 13.
    EXPECT_EQ(result->accuracyPercent(), 50);
    auto *chart = static_cast<CTQColumnChartUI *>(result->paintManager().FindControl(L"AnswerStatisticChart"));
    EXPECT_EQ(chart->GetValue(L'A'), 4);
    EXPECT_EQ(chart->GetValue(L'B'), 1);
    EXPECT_EQ(chart->GetValue(L'C'), 3);
    // Ending the quiz writes the members who have not answered, here user 14, with the two name
    // fields and no choice or verdict.
    duitest::click(*result, result->paintManager(), "EndAnswerBtn");

    // The file: one safe name in the recordings folder, GBK, CR LF, the unanswered member once.
    QFile file(dir.filePath(QStringLiteral(".._物理_3_答题结果.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << QDir(dir.path()).entryList().join(",").toStdString();
    const QString text = QTextCodec::codecForName("GBK")->toUnicode(file.readAll());
    EXPECT_EQ(text, QStringLiteral("用户名,昵称,选项,结果\r\nuser10,nick10,AC,正确\r\nuser11,nick11,A,错误\r\nuser12,nick12,AC,正确\r\n"
                                   "user13,nick13,ABC,错误\r\nuser14,nick14\r\n"));
}

TEST(QuizFileName, ARoomNameWithPercentSignsNamesTheFileAsItIs)
{
    // The room name is the server's text: a percent sign and digits in it are no place for the class id.
    EXPECT_EQ(CAnswerOptionWnd::quizFileName(QStringLiteral("a%2b"), 7), QStringLiteral("a%2b_7_答题结果.csv"));
    // Filling in the name with one arg() call and the class id with a second would replace the
    // name's own marker: "100%1" would come out as "1007".
    EXPECT_EQ(CAnswerOptionWnd::quizFileName(QStringLiteral("100%1"), 7), QStringLiteral("100%1_7_答题结果.csv"));
}

} // namespace

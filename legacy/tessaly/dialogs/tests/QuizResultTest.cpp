// The quiz result window: answers counted once per member of the running quiz (and those of users
// missing from the roster too), the chart and the accuracy, the option count clamped, the elapsed
// clock, the result file (GBK, CR LF, CSV safe form) with the unanswered members written once, and
// the stop record.
#include "dialogs/CAnswerResultWnd.h"
#include "dialogs/DialogHelpers.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/Utilities.h"
#include "controls/CTQColumnChartUI.h"
#include "protocol/ProtocolRecords.h"

#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"
#include "win32/msg/Timers.h"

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

// Feeds the teacher's result window with posted answers and compares its counts, labels, chart and
// CSV lines. In the parent process SetUp only starts the child, so the body of a fixture case must
// return there at once; in the child it prepares the roster, the running quiz and the open file
// before the body calls open(). After that, answer() posts one answer and settles, and chart(),
// label() and fileText() read what came of it. The plain tests at the end need no quiz file and
// check the student's copy and the text helpers directly.
constexpr std::uint32_t kQuizId = 777;

void installLanguage()
{
    dialogtest::loadUiTexts();
}

// The quiz file, once open, stays open for the rest of its process, as for a class: each case runs
// in a child process of its own, where the file it opens is the one its lines go to.
class QuizResultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Returning from SetUp does not skip the test body, which is why the bodies repeat this
        // check.
        if (inParent()) {
            qortest::runCurrentTestInChild();
            return;
        }
        win32test::useTestRuntimeDir();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        installLanguage();
        CGlobalContext *ctx = CGlobalContext::instance();
        ctx->userInfo().userId = 1;
        ctx->roomInfo().roomId = 55;
        ctx->clearPollMembers();
        // User 1 is the teacher, set as the own user above; 10 to 12 are the students.
        for (std::uint32_t id : {1u, 10u, 11u, 12u}) {
            PollMember m;
            m.userId = id;
            m.name = CString(QString("user%1").arg(id).toStdWString().c_str());
            m.screenName = CString(QString("nick%1").arg(id).toStdWString().c_str());
            ctx->addPollMember(m);
        }
        // The third student's nickname would run as a formula in a spreadsheet.
        ctx->pollMembers().back().screenName = CString(L"=cmd|x,1");
        // Room 55, quiz 777, multiple choice, four letters, A and C correct. open() gives its
        // window the same record, so answers sent with kQuizId belong to the running quiz.
        QuizRecord running{55, kQuizId, 1, 4, 0x5};
        std::uint8_t bytes[12];
        running.toBytes(bytes);
        ctx->setPollInfo(bytes);
        // The folder comes first, since the file is then opened by its bare name. No set-up page
        // runs here to open it.
        CLogger::instance().setPollFolder(dir_.path().toStdWString());
        ASSERT_TRUE(CLogger::instance().openPollFile(L"quiz.csv"));
    }
    void TearDown() override
    {
        // Null in the parent, where TearDown runs as well although no window was opened.
        if (wnd_)
            wnd_->Close(0);
        duitest::settle();
    }

    // True in the parent, which ran the case in its child at set-up.
    static bool inParent() { return !qortest::runningAsTestChild(); }

    // Opens the teacher's view; total is the number of students expected, the second figure of
    // "0/3". Letters, correct answers and total are set before Create so that the window has them
    // when it is built. The helpers below work on this window, so a test calls open() before them.
    CAnswerResultWnd *open(int total)
    {
        std::uint8_t bytes[12];
        QuizRecord{55, kQuizId, 1, 4, 0x5}.toBytes(bytes);
        auto *w = new CAnswerResultWnd(nullptr, 0, bytes, 0);
        w->setOptions(L"ABCD", 4);
        w->setMarkedOptions(L"AC", 2);
        w->setTotal(total);
        EXPECT_TRUE(w->Create(0, L"PollWnd", 0x96C80000, 0));
        duitest::layout(*w);
        wnd_ = w;
        return w;
    }

    // Sends one answer as the main window would and returns after it was handled. count and quiz
    // go into the record as given, which lets a test send an option count or a quiz id that does
    // not match the running one.
    void answer(std::uint32_t user, std::uint16_t mask, std::uint8_t count = 4, std::uint32_t quiz = kQuizId)
    {
        auto record = std::make_unique<PollRecord>();
        QuizRecord{55, quiz, 1, count, mask}.toBytes(record->id);
        auto a = std::make_unique<QuizAnswerRecord>();
        a->userId = user;
        a->userName = QString("user%1").arg(user);
        // The same nickname as on the roster, so user 12 reads alike in the file whether answered
        // or not.
        a->screenName = user == 12 ? QString("=cmd|x,1") : QString("nick%1").arg(user);
        ::PostMessage(*wnd_, CAnswerResultWnd::kAnswerMessage, WPARAM(a.release()), LPARAM(record.release()));
        duitest::settle();
    }

    CTQColumnChartUI *chart()
    {
        return static_cast<CTQColumnChartUI *>(wnd_->paintManager().FindControl(L"AnswerStatisticChart"));
    }
    QString label(const wchar_t *name)
    {
        return wnd_->paintManager().FindControl(name)->GetText().toQString();
    }
    // Reads the file while the logger still has it open. If it cannot be opened the text is empty,
    // and the comparisons in the tests fail on that.
    QString fileText()
    {
        QFile f(dir_.filePath("quiz.csv"));
        f.open(QIODevice::ReadOnly);
        return QTextCodec::codecForName("GBK")->toUnicode(f.readAll());
    }

    QTemporaryDir dir_;
    CAnswerResultWnd *wnd_ = nullptr;
};

TEST_F(QuizResultTest, AnswersFillTheChartTheCountsAndTheFileEachMemberOnce)
{
    if (inParent())
        return;
    CAnswerResultWnd *w = open(3);
    EXPECT_EQ(label(L"NumofQuqstion"), QStringLiteral("答题人数：0/3"));
    answer(10, 0x5);         // A and C: right
    answer(11, 0x1);         // A: wrong
    answer(11, 0x5);         // a second answer of one member is dropped
    answer(12, 0x5, 4, 778); // another quiz
    // Only the first answers of 10 and 11 count. Had the second one of 11 been taken, C would
    // stand at 2 and not at 1.
    EXPECT_EQ(w->answeredCount(), 2);
    EXPECT_EQ(w->rightCount(), 1);
    EXPECT_EQ(w->accuracyPercent(), 50);
    EXPECT_EQ(label(L"NumofQuqstion"), QStringLiteral("答题人数：2/3"));
    EXPECT_EQ(chart()->GetValue(L'A'), 2);
    EXPECT_EQ(chart()->GetValue(L'B'), 0);
    EXPECT_EQ(chart()->GetValue(L'C'), 1);
    // The dropped answer to quiz 778 must not have marked user 12 as answered. Two right of three
    // is 66.7, rounded to 67.
    answer(12, 0x5);
    EXPECT_EQ(w->accuracyPercent(), 67);
    EXPECT_TRUE(fileText().endsWith(QStringLiteral("user10,nick10,AC,正确\r\nuser11,nick11,A,错误\r\n"
                                                   "user12,\"'=cmd|x,1\",AC,正确\r\n")))
        << fileText().toStdString();
}

TEST_F(QuizResultTest, AnswersFromUsersMissingFromTheRosterStillCount)
{
    if (inParent())
        return;
    // A window that keeps no roster (the viewer's) or a sign-up list not loaded yet leaves it
    // short or empty: the answers still count and are written.
    CAnswerResultWnd *w = open(3);
    answer(99, 0x5);
    // With the roster empty, a repeat can no longer be told from a member's answered flag, and the
    // names in the file have to come from the answer itself.
    CGlobalContext::instance()->clearPollMembers();
    answer(10, 0x1);
    answer(99, 0x1); // a second answer counts no more off the roster than on it
    EXPECT_EQ(w->answeredCount(), 2);
    EXPECT_EQ(w->rightCount(), 1);
    EXPECT_EQ(chart()->GetValue(L'A'), 2);
    EXPECT_EQ(label(L"NumofQuqstion"), QStringLiteral("答题人数：2/3"));
    EXPECT_TRUE(fileText().endsWith(QStringLiteral("user99,nick99,AC,正确\r\nuser10,nick10,A,错误\r\n")))
        << fileText().toStdString();
}

TEST_F(QuizResultTest, MembersWhoAnsweredAQuizClosedUnendedAreCountedInTheNext)
{
    if (inParent())
        return;
    // The quiz before was closed without being ended, so nobody cleared its answered flags.
    CGlobalContext::instance()->markPollAnswered(10);
    CAnswerResultWnd *w = open(3);
    answer(10, 0x5);
    answer(10, 0x5); // still only once within this quiz
    // One means both that the old flag did not block the first answer and that the second was
    // still dropped.
    EXPECT_EQ(w->answeredCount(), 1);
    EXPECT_EQ(w->rightCount(), 1);
    EXPECT_EQ(chart()->GetValue(L'A'), 1);
    EXPECT_TRUE(fileText().endsWith(QStringLiteral("user10,nick10,AC,正确\r\n"))) << fileText().toStdString();
}

TEST_F(QuizResultTest, AnOptionCountBeyondTheQuizOrEightIsClampedAndMoreAnswersRaiseTheTotal)
{
    if (inParent())
        return;
    // A total of one is too low on purpose: the second answer must lift both the total and the top
    // of the chart to 2.
    CAnswerResultWnd *w = open(1);
    answer(10, 0xFFFF, 200); // 200 letters would run past "ABCDEFGH"
    // The mask has all 16 bits set, but it is cut to the quiz's four letters: D counts, E does
    // not, and the file shows "ABCD", which is wrong against "AC".
    EXPECT_EQ(chart()->GetValue(L'D'), 1);
    EXPECT_EQ(chart()->GetValue(L'E'), 0);
    answer(11, 0x4, 3);
    EXPECT_EQ(w->total(), 2);
    EXPECT_EQ(chart()->maxValue(), 2);
    EXPECT_TRUE(fileText().endsWith(QStringLiteral("user10,nick10,ABCD,错误\r\nuser11,nick11,C,错误\r\n")));
}

TEST_F(QuizResultTest, EndWritesTheUnansweredOnceWithoutTheTeacherAndTheClockTicks)
{
    if (inParent())
        return;
    // Made before the window, so that the window's timer runs on this clock from its start.
    win32::ManualTickClock clock;
    CAnswerResultWnd *w = open(3);
    for (int i = 0; i < 3605; ++i) {
        clock.advance(1000);
        duitest::settle();
    }
    // 3605 steps of one second are 1 hour, 0 minutes and 5 seconds; the text begins with a space.
    EXPECT_EQ(label(L"CountTimeLabel"), " 01:00:05");
    answer(10, 0x5);
    duitest::click(*w, w->paintManager(), "EndAnswerBtn");
    EXPECT_FALSE(w->paintManager().FindControl(L"EndAnswerBtn")->IsEnabled());
    // The end button has already written users 11 and 12, so this second call must add no line.
    w->writeUnanswered();
    const QString text = fileText();
    EXPECT_TRUE(text.endsWith(QStringLiteral("user10,nick10,AC,正确\r\nuser11,nick11\r\nuser12,\"'=cmd|x,1\"\r\n")))
        << text.toStdString();
    // The comma matters: without it "user1" would also match user10 and user11.
    EXPECT_FALSE(text.contains("user1,"));
    // The clock stopped with the end.
    clock.advance(5000);
    duitest::settle();
    EXPECT_EQ(label(L"CountTimeLabel"), " 01:00:05");
}

TEST_F(QuizResultTest, EscapeAndEnterLeaveTheRunningQuizOpen)
{
    if (inParent())
        return;
    CAnswerResultWnd *w = open(3);
    const HWND hwnd = w->GetHWND();
    // Stops the test on failure, as the window is used again below.
    ASSERT_EQ(dialogtest::keyThatCloses(hwnd), WPARAM(0));
    answer(10, 0x5);
    EXPECT_EQ(w->answeredCount(), 1);
}

TEST_F(QuizResultTest, LanguageTextsReadingOtherArgumentsShowNothingAndAreLogged)
{
    if (inParent())
        return;
    // Each would read a number passed as a text (or a text never passed).
    dialogtest::loadUiTexts({"850=%s/%d", QStringLiteral("851=正确率：%s%%"), "852=%d %s"});
    // Opened after the texts were replaced, since the labels are filled from them as the window
    // opens.
    CAnswerResultWnd *w = open(3);
    answer(10, 0x5);
    // The unusable texts affect the labels only; the answer is still counted, 1 right of 1.
    EXPECT_EQ(w->answeredCount(), 1);
    EXPECT_EQ(w->accuracyPercent(), 100);
    CPaintManagerUI &pm = w->paintManager();
    EXPECT_EQ(label(L"NumofQuqstion"), QString());
    // The name precisionText also occurs under StudentLayout, so the search starts from the
    // teacher's layout.
    EXPECT_EQ(pm.FindSubControlByName(pm.FindControl(L"TeacherLayout"), L"precisionText")->GetText().toQString(),
              QString());
    EXPECT_EQ(pm.FindSubControlByName(pm.FindControl(L"TeacherLayout"), L"rightKeyLabel")->GetText().toQString(),
              QString());
    QFile log(QString::fromStdWString(CLogger::instance().logPath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    for (const char *line : {"Error : quiz result: language text 850 does not read (dd): %s/%d",
                             "Error : quiz result: language text 852 does not read (s): %d %s"})
        EXPECT_TRUE(logged.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(logged.contains(QStringLiteral("language text 851 does not read (d): 正确率：%s%%")));
}

// The second argument has one letter for each value passed, d for a number and s for a text; the
// format must read exactly these, in this order.
TEST(LanguageFormat, ATextIsTakenOnlyWhenItReadsTheArgumentsPassed)
{
    // Flags and widths are accepted, and %i reads a number as %d does. Refused are too few or too
    // many conversions, a length that changes the argument's size (%ld), a width taken from an
    // extra argument (%*d), and %n, which writes through a pointer. "50% off" fails because "% o"
    // is itself a conversion, while the lone percent sign ending "100%" reads nothing.
    const struct
    {
        QString format;
        const char *conversions;
        bool taken;
    } cases[] = {{QStringLiteral("答题人数：%d/%d"), "dd", true},
                 {QStringLiteral("正确率：%d%%"), "d", true},
                 {"%03i and %-5s", "ds", true},
                 {"100%", "", true},
                 {"", "", true},
                 {"%s", "d", false},
                 {"%d", "dd", false},
                 {"%d %d", "d", false},
                 {"%ld", "d", false},
                 {"%*d", "d", false},
                 {"%S", "s", false},
                 {"%n", "", false},
                 {"50% off", "", false}};
    for (const auto &c : cases)
        EXPECT_EQ(formatTakes(c.format, c.conversions), c.taken) << c.format.toStdString();
}

TEST_F(QuizResultTest, WithoutUiTextsOnlyTheChartIsSetAndTheClockDoesNotRun)
{
    if (inParent())
        return;
    win32::ManualTickClock clock;
    // Undoes the texts loaded by SetUp, and has to come before open().
    CGlobalContext::instance()->languageTable().clear();
    open(3);
    EXPECT_EQ(chart()->maxValue(), 3);
    EXPECT_EQ(label(L"CountTimeLabel"), QString());
    EXPECT_EQ(label(L"NumofQuqstion"), QString());
    // A running timer would fill the clock label on this tick.
    clock.advance(1000);
    duitest::settle();
    EXPECT_EQ(label(L"CountTimeLabel"), QString());
}

TEST(QuizResultStudent, StudentCopyShowsTheResultsTheAccuracyAndItsVerdict)
{
    win32test::useTestRuntimeDir();
    CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
    installLanguage();
    std::uint8_t bytes[12];
    QuizRecord{55, kQuizId, 1, 4, 0x5}.toBytes(bytes);
    // The 2 selects the wrong-answer verdict, and 50 is the accuracy to show: this copy is given
    // its figures and does not count answers.
    auto *w = new CAnswerResultWnd(nullptr, 2, bytes, 50);
    w->setOptions(L"ABCDEFGH", 4);
    w->setMarkedOptions(L"AC", 2);
    w->setTotal(2);
    // One counter per letter from A on. The fifth lies beyond the four options and must not
    // disturb the others.
    w->setResults({2, 0, 1, 0, 9});
    ASSERT_TRUE(w->Create(0, L"PollWnd", 0x96C80000, 0));
    duitest::layout(*w);
    CPaintManagerUI &pm = w->paintManager();
    auto *chart = static_cast<CTQColumnChartUI *>(pm.FindControl(L"AnswerStatisticChart"));
    EXPECT_EQ(chart->GetValue(L'A'), 2);
    EXPECT_EQ(chart->GetValue(L'C'), 1);
    EXPECT_FALSE(pm.FindControl(L"closebtn")->IsVisible());
    EXPECT_FALSE(pm.FindControl(L"CorrectAnswerLabel")->IsVisible());
    EXPECT_TRUE(pm.FindControl(L"WorngAnswerLabel")->IsVisible());
    EXPECT_EQ(pm.FindSubControlByName(pm.FindControl(L"StudentLayout"), L"precisionText")->GetText().toQString(),
              QStringLiteral("正确率：50%"));
    EXPECT_EQ(pm.FindSubControlByName(pm.FindControl(L"StudentLayout"), L"rightKeyLabel")->GetText().toQString(),
              QStringLiteral("正确答案：AC"));
    w->Close(0);
    duitest::settle();
}

TEST(ResultFileText, CsvFieldsAndFileNameComponentsInTheSafeForm)
{
    // A comma, a quote or a line break puts the field in quotes, with inner quotes doubled. A
    // leading =, +, - or @ gets an apostrophe in front, so that a spreadsheet takes it as text.
    const struct
    {
        QString in, out;
    } fields[] = {{"plain", "plain"},           {"a,b", "\"a,b\""},       {"say \"hi\"", "\"say \"\"hi\"\"\""},
                  {"two\nlines", "\"two\nlines\""}, {"=1+1", "'=1+1"},    {"+x", "'+x"},
                  {"-x", "'-x"},               {"@x", "'@x"},            {QStringLiteral("张三"), QStringLiteral("张三")},
                  {"", ""}};
    for (const auto &f : fields)
        EXPECT_EQ(csvField(f.in), f.out) << f.in.toStdString();
    EXPECT_EQ(csvRow({"a", "b,c"}), std::wstring(L"a,\"b,c\"\r\n"));

    // Separators, characters such as : * ? and control characters become underscores. Dots stay,
    // as in ".._.._etc", unless they are the whole name: "." and ".." would mean a folder and
    // become "_".
    const struct
    {
        QString in, out;
    } names[] = {{"Room 1", "Room 1"}, {"../../etc", ".._.._etc"}, {"..", "_"},     {".", "_"},
                 {"a/b\\c", "a_b_c"}, {"x:y*?", "x_y__"},        {"t\tab", "t_ab"}, {QStringLiteral("物理课"), QStringLiteral("物理课")}};
    for (const auto &n : names)
        EXPECT_EQ(safeFileComponent(n.in), n.out) << n.in.toStdString();
}

} // namespace

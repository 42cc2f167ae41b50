// A quiz over the scripted classroom peer: the teacher's start reaches the students, their
// answers by clicks reach the teacher's result window, and the stop brings the students the
// results that their result windows show.
#include "dialogs/CAnswerOptionWnd.h"
#include "dialogs/CAnswerResultWnd.h"
#include "dialogs/DialogHelpers.h"

#include "common/Utilities.h"

#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"

#include "../../protocol/tests/ProtocolTestSupport.h"
#include "ChildTestRun.h"
#include "DialogTestSupport.h"
#include "Win32TestSupport.h"

#include <QScopeGuard>
#include <QDir>
#include <QTextCodec>

#include "controls/CTQColumnChartUI.h"

#include <cstring>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;
using namespace tessalytest;

namespace {

template <class W>
W *windowOf(HWND hwnd)
{
    return static_cast<W *>(reinterpret_cast<CWindowWnd *>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

constexpr std::uint32_t kTeacher = 1001;

// A kit window in the main window's place, owner of the quiz windows.
class MainWindowStandIn : public CWindowWnd
{
protected:
    LPCTSTR GetWindowClassName() const override { return L"TestMainWnd"; }
};

TEST(QuizThroughPeer, TeacherStartsStudentsAnswerByClicksAndTheStopBringsTheResults)
{
    // The teacher's start opens the quiz file, which stays open for the rest of the process: the
    // quiz runs in a child process of its own.
    if (!qortest::runningAsTestChild()) {
        qortest::runCurrentTestInChild();
        return;
    }
    win32test::useTestRuntimeDir();
    useProgramDataFolder();
    CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
    dialogtest::loadUiTexts();
    CGlobalContext *ctx = CGlobalContext::instance();
    QTemporaryDir files;
    OptionInfo options = ctx->options();
    options.recordpath = CString(files.path().toStdWString().c_str());
    ctx->setOptions(options);

    qortest::LegacyClassroomServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    Client teacher, first, second;
    const std::uint32_t ids[] = {kTeacher, 1002, 1003};
    Client *clients[] = {&teacher, &first, &second};
    for (int i = 0; i < 3; ++i) {
        linkClient(*clients[i], ids[i], server.gatePort());
        ASSERT_TRUE(clients[i]->waitCount(WM_USER_JOINROOM_RESULT, 1));
    }
    // The context plays whichever user acts; a plain widget owns the quiz windows as the main
    // window would (each client's protocol posts to its own recorder).
    MainWindowStandIn owner;
    const HWND ownerHandle = owner.Create(0, L"MainWnd", 0x90000000, 0);
    ASSERT_TRUE(ownerHandle);
    // The stand-in main window goes with this test: later tests must not own windows by it.
    const auto forgetOwner = qScopeGuard([ctx] { ctx->setMainWindow(0); });
    auto actAs = [&](std::uint32_t id) {
        ctx->userInfo().userId = id;
        ctx->setMainWindow(ownerHandle);
    };
    ctx->clearPollMembers();
    for (std::uint32_t id : {kTeacher, 1002u, 1003u, 1004u}) {
        PollMember m;
        m.userId = id;
        m.name = CString(QString("user%1").arg(id).toStdWString().c_str());
        m.screenName = CString(QString("学生%1").arg(id).toStdWString().c_str());
        ctx->addPollMember(m);
    }
    ctx->setPollCount(3);

    // The teacher starts four letters with A and C correct.
    actAs(kTeacher);
    CAnswerOptionWnd::setLastOptionCount(4);
    auto *setup = new CAnswerOptionWnd(&teacher.protocol, CAnswerOptionWnd::SetUp);
    ASSERT_TRUE(setup->Create(0, L"PollWnd", 0x96C80000, 0));
    ctx->setPollWnd(setup->GetHWND());
    duitest::layout(*setup);
    duitest::click(*setup, setup->paintManager(), "OptionA");
    duitest::click(*setup, setup->paintManager(), "OptionC");
    duitest::click(*setup, setup->paintManager(), "teacherStartAnswerBtn");
    duitest::settle();
    auto *result = windowOf<CAnswerResultWnd>(ctx->pollResultWnd());
    ASSERT_TRUE(result);
    duitest::layout(*result);
    std::uint8_t running[12];
    std::copy(ctx->pollInfo(), ctx->pollInfo() + 12, running);

    // Each student gets the start with the correct letters and answers by clicks.
    const struct
    {
        Client *client;
        std::uint32_t id;
        QStringList clicks;
    } students[] = {{&first, 1002, {"OptionA", "OptionC"}}, {&second, 1003, {"OptionA"}}};
    for (const auto &s : students) {
        ASSERT_TRUE(s.client->waitCount(WM_USER_POLL_START, 1));
        const auto *start = s.client->lastRecord<PollRecord>(WM_USER_POLL_START);
        EXPECT_EQ(std::memcmp(start->id, running, 12), 0);
        EXPECT_EQ(start->sender, kTeacher);
        actAs(s.id);
        const QuizRecord quiz = QuizRecord::fromBytes(start->id);
        auto *w = new CAnswerOptionWnd(&s.client->protocol, CAnswerOptionWnd::Answering, start->id);
        w->setOptions(L"ABCDEFGH", quiz.optionCount);
        const std::wstring marked = lettersOfMask(quiz.mask, quiz.optionCount).toStdWString();
        w->setMarkedOptions(marked.c_str(), int(marked.size()));
        ASSERT_TRUE(w->Create(0, L"PollWnd", 0x96C80000, 0));
        ctx->setPollWnd(w->GetHWND());
        duitest::layout(*w);
        for (const QString &c : s.clicks)
            duitest::click(*w, w->paintManager(), c);
        duitest::click(*w, w->paintManager(), "SubmitAnswerBtn");
        duitest::settle();
        ::PostMessage(ctx->pollWnd(), WM_CLOSE, 0, 0); // the verdict page
        duitest::settle();
    }

    // The teacher's main window hands each answer to the result window.
    actAs(kTeacher);
    ctx->setPollInfo(running);
    ASSERT_TRUE(teacher.waitCount(WM_USER_POLL_ANSWER, 2));
    for (const MSG &m : teacher.window.messages) {
        if (m.message != WM_USER_POLL_ANSWER)
            continue;
        auto answer = std::make_unique<QuizAnswerRecord>();
        answer->userId = std::uint32_t(m.wParam);
        answer->userName = QString("user%1").arg(answer->userId);
        answer->screenName = QString("学生%1").arg(answer->userId);
        auto record = std::make_unique<PollRecord>(*reinterpret_cast<const PollRecord *>(m.lParam));
        ::PostMessage(result->GetHWND(), CAnswerResultWnd::kAnswerMessage, WPARAM(answer.release()),
                      LPARAM(record.release()));
    }
    duitest::settle();
    EXPECT_EQ(result->answeredCount(), 2);
    EXPECT_EQ(result->accuracyPercent(), 50);
    EXPECT_EQ(result->paintManager().FindControl(L"NumofQuqstion")->GetText().toQString(),
              QStringLiteral("答题人数：2/3"));

    // The chart's columns by pixels: A's bar is twice as tall as C's, B's and D's are empty.
    duitest::layout(*result);
    const QImage shot = duitest::grab(*result);
    CControlUI *chart = result->paintManager().FindControl(L"AnswerStatisticChart");
    const RECT pos = chart->GetPos();
    auto barHeight = [&](int column) {
        // Columns share the width evenly; count the non-white pixels in the column's middle.
        const int x = pos.left + (pos.right - pos.left) * (2 * column + 1) / 8;
        int n = 0;
        for (int y = pos.top; y < pos.bottom; ++y)
            n += (shot.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        return n;
    };
    const int a = barHeight(0), b = barHeight(1), c = barHeight(2);
    EXPECT_GT(a, c);
    EXPECT_GT(c, b);
    // A's letter under the axis and its count over the bar stand out from the white page, the
    // grid and the bar itself.
    const int middle = pos.left + (pos.right - pos.left) / 8;
    const QRgb bar = shot.pixel(middle, pos.bottom - 30) & 0xFFFFFF;
    int barTop = pos.top;
    while (barTop < pos.bottom && (shot.pixel(middle, barTop) & 0xFFFFFF) != bar)
        ++barTop;
    auto marks = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = pos.left; x < pos.left + (pos.right - pos.left) / 4; ++x) {
                const QRgb rgb = shot.pixel(x, y) & 0xFFFFFF;
                n += rgb != 0xFFFFFF && rgb != 0x808080 && rgb != bar ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(marks(pos.bottom - 18, pos.bottom), 0) << "the letter";
    EXPECT_GT(marks(pos.top, barTop), 0) << "the count";
    shot.save(QString::fromStdWString(getModuleDir()) + "quiz-result-chart.png");

    duitest::click(*result, result->paintManager(), "EndAnswerBtn");
    // The stop reaches the students with the figures their result windows show.
    for (const auto &s : students) {
        ASSERT_TRUE(s.client->waitCount(WM_USER_POLL_RESULT, 1));
        const MSG *m = s.client->last(WM_USER_POLL_RESULT);
        const auto *r = reinterpret_cast<const PollResultRecord *>(m->lParam);
        EXPECT_EQ(r->answered, 2);
        EXPECT_EQ(QuizRecord::fromBytes(r->poll.id).mask, 0x5);
        actAs(s.id);
        auto *own = new CAnswerResultWnd(&s.client->protocol, s.id == 1002 ? 1 : 2, r->poll.id, std::uint16_t(m->wParam));
        own->setOptions(L"ABCD", 4);
        own->setMarkedOptions(L"AC", 2);
        own->setTotal(r->total);
        own->setResults(r->counters);
        ASSERT_TRUE(own->Create(0, L"PollWnd", 0x96C80000, 0));
        duitest::layout(*own);
        CPaintManagerUI &pm = own->paintManager();
        auto *ownChart = static_cast<CTQColumnChartUI *>(pm.FindControl(L"AnswerStatisticChart"));
        EXPECT_EQ(ownChart->GetValue(L'A'), r->counters.empty() ? 0 : r->counters[0]);
        EXPECT_EQ(pm.FindControl(L"CorrectAnswerLabel")->IsVisible(), s.id == 1002);
        own->Close(0);
    }
    result->Close(0);
    duitest::settle();

    // The file: header, the two answers, the member who did not answer once.
    const QStringList csv = QDir(files.path()).entryList({"*.csv"});
    ASSERT_EQ(csv.size(), 1);
    QFile f(QDir(files.path()).filePath(csv.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QTextCodec::codecForName("GBK")->toUnicode(f.readAll());
    EXPECT_EQ(text, QStringLiteral("用户名,昵称,选项,结果\r\nuser1002,学生1002,AC,正确\r\nuser1003,学生1003,A,错误\r\n"
                                   "user1004,学生1004\r\n"));
}

} // namespace

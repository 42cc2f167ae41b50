/*
 * Shows how a quiz is going: live for the teacher in mode 0, finished figures for the student in
 * the other modes. InitWindow() fills the page from what the constructor and setters stored, so
 * they must run before the window is created. In mode 0 answers come in as window messages;
 * onAnswer() counts them, raises the chart columns and writes a row to the poll file, while a
 * one-second timer drives the clock. endQuiz() then adds the members who did not answer and sends
 * the stop record.
 */
#include "dialogs/CAnswerResultWnd.h"

#include "dialogs/DialogHelpers.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTQColumnChartUI.h"
#include "protocol/CProtocolMgr.h"
#include "protocol/ProtocolRecords.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"

#include <algorithm>
#include <memory>

namespace tessaly {

using namespace DuiLib;

namespace {

QString lettersOf(const wchar_t *letters, int count)
{
    QString out;
    for (int i = 0; letters && i < std::min(count, 8) && letters[i]; ++i)
        out.append(QChar(char16_t(letters[i])));
    return out;
}

void setText(CControlUI *control, const QString &text)
{
    if (control)
        control->SetText(text.toStdWString().c_str());
}

// Language text `id` as a format of the arguments `conversions`; empty, as a missing text is, with
// a logged error when the text would read other arguments than those passed.
CString languageFormat(int id, const char *conversions)
{
    // The text is used as a printf-style format, so a %s in a table entry where the caller passes
    // an int would make Format() read the int as a pointer. An empty format prints nothing
    // instead.
    const CString text = CGlobalContext::instance()->languageTable().text(id);
    if (text.IsEmpty() || formatTakes(text.toQString(), conversions))
        return text;
    CLogger::instance().logf(L"Error : quiz result: language text %d does not read (%hs): %s", id, conversions,
                             text.GetString());
    return CString();
}

} // namespace

CAnswerResultWnd::CAnswerResultWnd(CProtocolMgr *protocol, int mode, const std::uint8_t record[12],
                                   std::uint16_t accuracy)
    : m_protocol(protocol)
    , m_mode(mode)
    , m_accuracy(accuracy)
{
    if (record)
        std::copy(record, record + 12, m_record);
}

void CAnswerResultWnd::setOptions(const wchar_t *letters, int count)
{
    m_options = lettersOf(letters, count);
}

void CAnswerResultWnd::setMarkedOptions(const wchar_t *letters, int count)
{
    m_correct = lettersOf(letters, count);
}

// Appends, so a second call adds behind the first instead of replacing it. The count at position i
// belongs to the letter at position i of the options.
void CAnswerResultWnd::setResults(const std::vector<std::uint16_t> &counts)
{
    m_results.insert(m_results.end(), counts.begin(), counts.end());
}

// Rounds to the nearest whole percent: 2 right of 3 gives 66.67 + 0.5, cut to 67. Before the first
// answer it is 0, which also avoids a division by zero.
int CAnswerResultWnd::accuracyPercent() const
{
    return m_answered ? int(double(m_right) / double(m_answered) * 100 + 0.5) : 0;
}

CControlUI *CAnswerResultWnd::CreateControl(LPCTSTR pstrClass)
{
    if (pstrClass && CDuiString(pstrClass).CompareNoCase(L"TQColumnChart") == 0)
        return new CTQColumnChartUI;
    return nullptr;
}

LRESULT CAnswerResultWnd::MessageHandler(UINT uMsg, WPARAM, LPARAM, bool &bHandled)
{
    // Only the caption double click is filtered: Escape and Enter do not close the window.
    swallowCaptionDoubleClick(uMsg, bHandled);
    return 0;
}

CTQColumnChartUI *CAnswerResultWnd::chart()
{
    CControlUI *c = m_PaintManager.FindControl(L"AnswerStatisticChart");
    return c ? static_cast<CTQColumnChartUI *>(c->GetInterface(L"TQColumnChart")) : nullptr;
}

// TeacherLayout and StudentLayout are both searched for a rightKeyLabel and a precisionText, so
// the parent has to be named.
CControlUI *CAnswerResultWnd::findIn(const wchar_t *parent, const wchar_t *name)
{
    CControlUI *p = m_PaintManager.FindControl(parent);
    return p ? m_PaintManager.FindSubControlByName(p, name) : nullptr;
}

void CAnswerResultWnd::InitWindow()
{
    const std::wstring options = m_options.toStdWString();
    if (CTQColumnChartUI *c = chart()) {
        c->SetColumns(options.c_str(), int(options.size()));
        c->SetMaxValue(m_total);
    }
    CGlobalContext *ctx = CGlobalContext::instance();
    CControlUI *close = m_PaintManager.FindControl(L"closebtn");
    if (!close || !ctx || ctx->languageTable().isEmpty())
        return;
    CString rightKey;
    rightKey.Format(languageFormat(852, "s"), m_correct.toStdWString().c_str());
    auto *tabs = static_cast<CTabLayoutUI *>(m_PaintManager.FindControl(L"bottomLayout"));
    if (m_mode == 0) {
        if (tabs && tabs->GetInterface(L"TabLayout"))
            tabs->SelectItem(0);
        setText(findIn(L"TeacherLayout", L"rightKeyLabel"), rightKey.toQString());
        close->SetVisible(true);
        updateStatistics();
        ::SetTimer(m_hWnd, kClockTimer, 1000, nullptr);
        if (CControlUI *c = m_PaintManager.FindControl(L"AnswerStatisticLabel"))
            c->SetVisible(true);
        if (CControlUI *c = m_PaintManager.FindControl(L"CorrectAnswerLabel"))
            c->SetVisible(false);
        if (CControlUI *c = m_PaintManager.FindControl(L"WorngAnswerLabel"))
            c->SetVisible(false);
        // The first timer tick comes a second later, so the starting time is written here.
        setText(m_PaintManager.FindControl(L"CountTimeLabel"), clockText(m_seconds));
        return;
    }
    if (tabs && tabs->GetInterface(L"TabLayout"))
        tabs->SelectItem(1);
    CString precision;
    precision.Format(languageFormat(851, "d"), int(m_accuracy));
    setText(findIn(L"StudentLayout", L"precisionText"), precision.toQString());
    if (CControlUI *tip = m_PaintManager.FindControl(L"TipLabel")) {
        setText(tip, QStringLiteral("答题器-答题统计"));
        tip->SetFixedWidth(130);
    }
    if (CControlUI *c = m_PaintManager.FindControl(L"CountTimeLabel"))
        c->SetVisible(false);
    setText(findIn(L"StudentLayout", L"rightKeyLabel"), rightKey.toQString());
    close->SetVisible(false);
    if (CControlUI *c = m_PaintManager.FindControl(L"AnswerStatisticLabel"))
        c->SetVisible(false);
    if (CControlUI *c = m_PaintManager.FindControl(L"CorrectAnswerLabel"))
        c->SetVisible(m_mode == 1);
    if (CControlUI *c = m_PaintManager.FindControl(L"WorngAnswerLabel"))
        c->SetVisible(m_mode == 2);
    if (CTQColumnChartUI *c = chart()) {
        // Stops at the shorter of counts and letters. Counts 3, 0, 5 for "ABC" set A and C and
        // leave B as SetColumns() made it.
        for (int i = 0; i < int(m_results.size()) && i < m_options.size(); ++i) {
            if (m_results[size_t(i)] != 0)
                c->SetValue(wchar_t(m_options.at(i).unicode()), m_results[size_t(i)]);
        }
    }
}

void CAnswerResultWnd::updateStatistics()
{
    CString count;
    count.Format(languageFormat(850, "dd"), m_answered, m_total);
    setText(m_PaintManager.FindControl(L"NumofQuqstion"), count.toQString());
    CString precision;
    precision.Format(languageFormat(851, "d"), accuracyPercent());
    setText(findIn(L"TeacherLayout", L"precisionText"), precision.toQString());
}

LRESULT CAnswerResultWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    if (uMsg == kAnswerMessage) {
        // The message hands over two heap objects. Both pointers are owned here at once, so they
        // are freed on every path, even if one is null or onAnswer() drops the answer; the sender
        // must not use them after posting.
        std::unique_ptr<QuizAnswerRecord> answer(reinterpret_cast<QuizAnswerRecord *>(wParam));
        std::unique_ptr<PollRecord> record(reinterpret_cast<PollRecord *>(lParam));
        if (answer && record)
            onAnswer(answer.get(), record->id);
        bHandled = TRUE;
        return 0;
    }
    if (uMsg == WM_TIMER && wParam == kClockTimer) {
        ++m_seconds;
        setText(m_PaintManager.FindControl(L"CountTimeLabel"), clockText(m_seconds));
        bHandled = TRUE;
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

void CAnswerResultWnd::onAnswer(QuizAnswerRecord *answer, const std::uint8_t bytes[12])
{
    CTQColumnChartUI *c = chart();
    CGlobalContext *ctx = CGlobalContext::instance();
    if (!c)
        return;
    // The context holds the quiz that start() stored; a late answer to an earlier quiz has another
    // id and is dropped before it is counted.
    const QuizRecord running = QuizRecord::fromBytes(ctx->pollInfo());
    const QuizRecord received = QuizRecord::fromBytes(bytes);
    if (running.quizId != received.quizId)
        return;
    // A user who has answered is not counted again, on the roster or not (it may be empty): a
    // repeated answer would be counted and written twice. Only this quiz's own answers count here:
    // the roster's flags outlive a quiz that was closed without being ended.
    if (!m_counted.insert(answer->userId).second) {
        CLogger::instance().logf(L"Error : second answer of user %u, dropped", answer->userId);
        return;
    }
    ++m_answered;
    // Answers can outnumber the total that was set. With a total of 3, a fourth answer raises it
    // to 4 and rescales the chart.
    if (m_answered > m_total) {
        CLogger::instance().logf(L"Warning : total num is less than the answer num");
        m_total = m_answered;
        c->SetMaxValue(m_total);
    }
    // The letters never go past the quiz's own option count nor past "ABCDEFGH".
    const int count = std::min({int(received.optionCount), int(m_options.size()), 8});
    answer->optionCount = std::uint8_t(count);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        // Bit i stands for the option at position i: mask 5 over "ABCD" picks A and C. At most
        // eight letters are stored, so the array needs room for nine with the closing zero.
        if (received.mask & (1u << i)) {
            const wchar_t letter = wchar_t(m_options.at(i).unicode());
            c->SetValue(letter, c->GetValue(letter) + 1);
            answer->letters[n++] = letter;
        }
    }
    answer->letters[n] = 0;
    const QString chosen = QString::fromWCharArray(answer->letters);
    // A right answer matches the key exactly, so m_correct must list its letters in option order,
    // the order the loop above produces.
    const bool right = chosen == m_correct;
    if (right)
        ++m_right;
    ctx->markPollAnswered(answer->userId);
    CLogger::instance().writePollLine(
        csvRow({answer->userName, answer->screenName, chosen, right ? QStringLiteral("正确") : QStringLiteral("错误")}));
    updateStatistics();
}

// Writes a row with just the two names for each member without an answer, leaving out the local
// user. The enabled End button is the sign that the quiz still runs: endQuiz() turns it off, so a
// later call writes nothing. Clearing the flags at the end readies the roster for the next quiz.
void CAnswerResultWnd::writeUnanswered()
{
    CControlUI *end = m_PaintManager.FindControl(L"EndAnswerBtn");
    if (!end || !end->IsEnabled())
        return;
    CGlobalContext *ctx = CGlobalContext::instance();
    const std::list<PollMember> roster = ctx->pollMembers();
    for (const PollMember &m : roster) {
        if (m.userId != ctx->userId() && m.answered == 0)
            CLogger::instance().writePollLine(csvRow({m.name.toQString(), m.screenName.toQString()}));
    }
    ctx->resetPollAnswers();
}

// Order matters: the unanswered rows are written while the End button is still enabled, and it is
// disabled last.
void CAnswerResultWnd::endQuiz()
{
    writeUnanswered();
    ::KillTimer(m_hWnd, kClockTimer);
    QuizRecord stop;
    stop.roomId = CGlobalContext::instance()->roomId();
    stop.quizId = QuizRecord::fromBytes(m_record).quizId;
    stop.multiple = m_correct.size() != 1 ? 1 : 0;
    stop.optionCount = std::uint8_t(m_options.size());
    // Turns the correct letters back into a mask by position: "BD" out of "ABCD" sets bits 1 and
    // 3, worth 2 + 8 = 10.
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_correct.contains(m_options.at(i)))
            stop.mask |= std::uint16_t(1u << i);
    }
    std::uint8_t bytes[12];
    stop.toBytes(bytes);
    if (m_protocol)
        m_protocol->sendStopPoll(bytes, 0);
    if (CControlUI *end = m_PaintManager.FindControl(L"EndAnswerBtn"))
        end->SetEnabled(false);
}

void CAnswerResultWnd::Notify(TNotifyUI &msg)
{
    if (msg.sType == L"click" && msg.pSender) {
        const CDuiString name = msg.pSender->GetName();
        if (name == L"EndAnswerBtn" && m_mode == 0)
            endQuiz();
        else if (name == L"closebtn" && m_mode == 0)
            ::PostMessage(CGlobalContext::instance()->mainWindow(), 2064, 0, 0);
        // Other clicks stop here: the kit's default "closebtn" handling would close the window
        // behind the main window's back, which ends the quiz and forgets its windows.
        return;
    }
    WindowImplBase::Notify(msg);
}

// A quiz closed without endQuiz() still has its clock running; after endQuiz() the timer is
// already gone and the call just fails.
LRESULT CAnswerResultWnd::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    ::KillTimer(m_hWnd, kClockTimer);
    return WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}

void CAnswerResultWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    // The object frees itself with its window, so it has to come from new and must not be touched
    // after this call.
    delete this;
}

} // namespace tessaly

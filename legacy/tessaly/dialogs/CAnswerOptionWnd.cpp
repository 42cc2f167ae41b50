/*
 * Runs both sides of the quiz in one window class, whose page InitWindow() picks once from the
 * mode. On the set-up page scanSelection() turns the ticked letters into a string and a bit mask,
 * and start() sends the mask in a 12-byte record and opens the result window. On the answering
 * page submit() scans the same way, sends the answer and opens a second object of this class for
 * the verdict. These steps share the list of option names, whose order fixes the bit of a letter.
 * The setters must run before the window is created, as InitWindow() reads their values.
 */
#include "dialogs/CAnswerOptionWnd.h"

#include "dialogs/CAnswerResultWnd.h"
#include "dialogs/DialogHelpers.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "protocol/CProtocolMgr.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"
#include "gdi/Gdi.h"

#include <algorithm>

namespace tessaly {

using namespace DuiLib;

namespace {

const QString kAllLetters = QStringLiteral("ABCDEFGH");
constexpr int kOptionSize = 43;
// Shared by the windows of this class and kept between them: addLetter() and removeLetter() update
// it, start() hands it to the result window and submit() sends it.
int s_lastOptionCount = 2;

// Reads at most eight letters and stops early at a terminating zero: "ABC" with a count of 10
// gives "ABC". A null pointer or a count of zero or less gives an empty string.
QString lettersOf(const wchar_t *letters, int count)
{
    QString out;
    for (int i = 0; letters && i < std::min(count, 8) && letters[i]; ++i)
        out.append(QChar(char16_t(letters[i])));
    return out;
}

CContainerUI *asContainer(CControlUI *c)
{
    return c ? static_cast<CContainerUI *>(c->GetInterface(L"Container")) : nullptr;
}

} // namespace

CAnswerOptionWnd::CAnswerOptionWnd(CProtocolMgr *protocol, int mode, const std::uint8_t *record)
    : m_protocol(protocol)
    , m_mode(mode)
{
    if (record) {
        std::copy(record, record + 12, m_record);
        m_hasRecord = true;
    }
}

int CAnswerOptionWnd::lastOptionCount()
{
    return s_lastOptionCount;
}

void CAnswerOptionWnd::setLastOptionCount(int count)
{
    s_lastOptionCount = count;
}

void CAnswerOptionWnd::setOptions(const wchar_t *letters, int count)
{
    m_letters = lettersOf(letters, count);
    s_lastOptionCount = std::min(count, 8);
}

void CAnswerOptionWnd::setMarkedOptions(const wchar_t *letters, int count)
{
    m_marked = lettersOf(letters, count);
}

void CAnswerOptionWnd::setChosenOptions(const wchar_t *letters, int count)
{
    m_chosen = lettersOf(letters, count);
}

QString CAnswerOptionWnd::quizFileName(const QString &roomName, std::uint32_t classId)
{
    // The room name comes from the server: it must not lead the file out of the recording folder.
    return QStringLiteral("%1_%2_%3.csv")
        .arg(safeFileComponent(roomName), QString::number(classId), QStringLiteral("答题结果"));
}

LRESULT CAnswerOptionWnd::MessageHandler(UINT uMsg, WPARAM, LPARAM, bool &bHandled)
{
    // Only the caption double click is filtered: Escape and Enter do not close the window.
    swallowCaptionDoubleClick(uMsg, bHandled);
    return 0;
}

// Looks a name up inside one page. Names such as firstLayout and rightKeyLabel are used on more
// than one page, so a search of the whole window could return the control of the wrong page.
CControlUI *CAnswerOptionWnd::pageControl(const wchar_t *page, const wchar_t *name)
{
    CControlUI *p = m_PaintManager.FindControl(page);
    return p ? m_PaintManager.FindSubControlByName(p, name) : nullptr;
}

void CAnswerOptionWnd::enable(const wchar_t *name, bool enabled)
{
    if (CControlUI *c = m_PaintManager.FindControl(name))
        c->SetEnabled(enabled);
}

// Builds one letter's check box, which the caller adds to a row. From the fifth position on it has
// a top padding of 20, which with the height of 43 makes the 63 that layoutRows() gives the second
// row. The letter is part of the name, by which the option is found again.
CControlUI *CAnswerOptionWnd::makeOption(int position, QChar letter, int leftPadding)
{
    auto *option = new CCheckBoxUI;
    const QString attributes =
        QStringLiteral("name=\"Option%1\" normalimage=\"file='Icons_new.png' source='397,697,440,740'\" "
                       "selectedimage=\"file='Icons_new.png' source='457,697,500,740'\" textcolor=\"#FF222222\" "
                       "height=\"43\" width=\"43\" text=\"%1\" font=\"2\" align=\"center\" valign=\"vcenter\" "
                       "padding=\"%2,%3,0,0\"")
            .arg(letter)
            .arg(leftPadding)
            .arg(position < 4 ? 0 : 20);
    option->ApplyAttributeList(attributes.toStdWString().c_str());
    return option;
}

// Centres one or two rows in the given height by sizing the controls above and below. The bottom
// takes the rounding remainder: with a height of 200 and one row the top gets 157 / 2 = 78 and the
// bottom 200 - 78 - 43 = 79. Two rows use 43 + 63 = 106. If one of the four controls is missing,
// nothing changes.
void CAnswerOptionWnd::layoutRows(const wchar_t *page, int rows, int height)
{
    CControlUI *top = pageControl(page, L"topPaddingCtl");
    CControlUI *bottom = pageControl(page, L"bottomPaddingCtl");
    CControlUI *first = pageControl(page, L"firstLayout");
    CControlUI *second = pageControl(page, L"SecondLayout");
    if (!top || !bottom || !first || !second)
        return;
    const int used = rows == 1 ? kOptionSize : 106;
    top->SetFixedHeight((height - used) / 2);
    bottom->SetFixedHeight(height - (height - used) / 2 - used);
    first->SetFixedHeight(kOptionSize);
    second->SetFixedHeight(rows == 1 ? 0 : 63);
    if (rows == 2)
        first->Invalidate();
}

void CAnswerOptionWnd::InitWindow()
{
    auto *tabs = static_cast<CTabLayoutUI *>(m_PaintManager.FindControl(L"answerLayout"));
    if (!tabs || !tabs->GetInterface(L"TabLayout"))
        return;
    // The mode doubles as the tab index, so the Mode values must keep the order of the pages in
    // the skin.
    tabs->SelectItem(m_mode);
    CControlUI *tip = m_PaintManager.FindControl(L"TipLabel");
    // A missing tip, label or button skips only itself: the letters are still offered.
    switch (m_mode) {
    case SetUp:
        if (tip)
            tip->SetText(L"点击字母预设正确答案");
        // The buttons get their starting state before the letters are added: addLetter() turns the
        // minus button on at the third letter and the add button off at the eighth, which these
        // lines would undo if they came later.
        enable(L"teacherAddOptionBtn", true);
        enable(L"teacherMinusOptionBtn", false);
        enable(L"teacherStartAnswerBtn", false);
        // The count is taken into n first, because addLetter() overwrites s_lastOptionCount. With
        // 5 remembered, the first call sets it to 1, and a loop testing it directly would end
        // after one letter.
        for (int i = 0, n = s_lastOptionCount; i < n; ++i)
            addLetter();
        break;
    case Answering: {
        if (tip)
            tip->SetText(L"点击字母选择正确答案");
        enable(L"SubmitAnswerBtn", false);
        if (CControlUI *label = m_PaintManager.FindControl(L"AnswerLabel"))
            label->SetText(m_marked.size() == 1 ? L"答题器(单选)" : L"答题器(多选)");
        CControlUI *page = m_PaintManager.FindControl(L"studentOptionVLayout");
        CContainerUI *first = asContainer(pageControl(L"studentOptionVLayout", L"firstLayout"));
        CContainerUI *second = asContainer(pageControl(L"studentOptionVLayout", L"SecondLayout"));
        if (!page || !first || !second)
            break;
        const int count = int(m_letters.size());
        // Not laid out yet: its current height is still 0, so the skin's height centres the rows.
        const int height = page->GetHeight() > 0 ? page->GetHeight() : page->GetFixedHeight();
        layoutRows(L"studentOptionVLayout", count > 4 ? 2 : 1, height);
        for (int i = 0; i < count; ++i) {
            // Inside a row an option takes 37 + 43 = 80. A row starts at 30, except that with
            // fewer than four letters the first padding grows: (377 - 240) / 2 = 68 for three, 108
            // for two.
            int left = i % 4 == 0 ? 30 : 37;
            if (i == 0 && count < 4)
                left = (377 - 80 * count) / 2;
            CControlUI *option = makeOption(i, m_letters.at(i), left);
            (i < 4 ? first : second)->Add(option);
            m_optionNames.append(QStringLiteral("Option") + m_letters.at(i));
        }
        break;
    }
    case Right:
        if (CControlUI *label = pageControl(L"correctLayout", L"rightKeyLabel"))
            label->SetText((label->GetText().toQString() + m_marked).toStdWString().c_str());
        break;
    case Wrong: {
        CControlUI *key = pageControl(L"incorrectLayout", L"rightKeyLabel");
        if (!key)
            break;
        const std::wstring text = (key->GetText().toQString() + m_marked).toStdWString();
        key->SetText(text.c_str());
        SIZE extent{0, 0};
        HDC dc = ::GetDC(m_hWnd);
        ::GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
        ::ReleaseDC(m_hWnd, dc);
        CControlUI *choice = m_PaintManager.FindControl(L"yourchoiceLabel");
        if (!choice)
            break;
        RECT padding = key->GetPadding();
        // Half of what the key text leaves of 340 goes on the left padding: a key 100 wide adds
        // 120, and a longer key lets the choice begin further left.
        padding.left += (340 - extent.cx) / 2;
        choice->SetPadding(padding);
        choice->SetText((choice->GetText().toQString() + m_chosen).toStdWString().c_str());
        break;
    }
    default:
        break;
    }
    if (CControlUI *close = m_PaintManager.FindControl(L"closebtn"))
        close->SetVisible(m_mode == SetUp);
}

// Adds the next letter, n being the count before the call; at eight letters, or without the page
// and its rows, it does nothing. The heights are set at the first letter and again at the fifth,
// which opens the second row. They use the fixed height, as InitWindow() calls this before the
// page is laid out.
void CAnswerOptionWnd::addLetter()
{
    const int n = int(m_optionNames.size());
    CControlUI *page = m_PaintManager.FindControl(L"teacherOptionVLayout");
    CContainerUI *first = asContainer(pageControl(L"teacherOptionVLayout", L"firstLayout"));
    CContainerUI *second = asContainer(pageControl(L"teacherOptionVLayout", L"SecondLayout"));
    if (n >= 8 || !page || !first || !second)
        return;
    const QChar letter = kAllLetters.at(n);
    if (n == 0)
        layoutRows(L"teacherOptionVLayout", 1, page->GetFixedHeight());
    else if (n == 4)
        layoutRows(L"teacherOptionVLayout", 2, page->GetFixedHeight());
    (n < 4 ? first : second)->Add(makeOption(n, letter, n % 4 == 0 ? 30 : 37));
    m_optionNames.append(QStringLiteral("Option") + letter);
    m_letters.append(letter);
    s_lastOptionCount = n + 1;
    if (n + 1 == 8)
        enable(L"teacherAddOptionBtn", false);
    if (n + 1 == 3)
        enable(L"teacherMinusOptionBtn", true);
}

// Takes the last letter away but keeps at least two. n stays the count before the removal: at 5
// the last option, position 4, is in the second row, and once it is gone the page goes back to one
// row.
void CAnswerOptionWnd::removeLetter()
{
    const int n = int(m_optionNames.size());
    if (n < 3)
        return;
    CControlUI *page = m_PaintManager.FindControl(L"teacherOptionVLayout");
    CContainerUI *row = asContainer(pageControl(L"teacherOptionVLayout", n - 1 < 4 ? L"firstLayout" : L"SecondLayout"));
    CControlUI *last = m_PaintManager.FindControl(m_optionNames.last().toStdWString().c_str());
    auto *option = last ? static_cast<COptionUI *>(last->GetInterface(L"Option")) : nullptr;
    // Read before Remove(), which may free the option. An option that cannot be found counts as
    // selected, so that the scan below still runs.
    const bool wasSelected = !option || option->IsSelected();
    if (row && last && row->Remove(last)) {
        m_optionNames.removeLast();
        m_letters.chop(1);
        s_lastOptionCount = n - 1;
    }
    if (n == 5 && page)
        layoutRows(L"teacherOptionVLayout", 1, page->GetHeight());
    if (wasSelected) {
        scanSelection();
        if (m_chosen.isEmpty())
            enable(L"teacherStartAnswerBtn", false);
    }
    if (n == 8)
        enable(L"teacherAddOptionBtn", true);
    if (m_optionNames.size() == 2)
        enable(L"teacherMinusOptionBtn", false);
}

// Rebuilds the chosen letters and the mask from the check boxes. Bit i belongs to the option at
// position i, so A and C ticked give "AC" and 1 + 4 = 5. The letters come out in option order,
// whatever order they were ticked in.
void CAnswerOptionWnd::scanSelection()
{
    m_chosen.clear();
    m_chosenMask = 0;
    for (int i = 0; i < m_optionNames.size(); ++i) {
        CControlUI *c = m_PaintManager.FindControl(m_optionNames.at(i).toStdWString().c_str());
        auto *option = c ? static_cast<COptionUI *>(c->GetInterface(L"Option")) : nullptr;
        if (option && option->IsSelected()) {
            m_chosen.append(option->GetText().toQString().left(1));
            m_chosenMask |= std::uint16_t(1u << i);
        }
    }
}

void CAnswerOptionWnd::closeOpenQuizWindow()
{
    CGlobalContext *ctx = CGlobalContext::instance();
    // Posted, not sent: start() and submit() run inside a window's own click handling, which must
    // return before that window is destroyed.
    if (ctx->pollWnd() && ::IsWindow(ctx->pollWnd()))
        ::PostMessage(ctx->pollWnd(), WM_CLOSE, 0, 0);
    ctx->setPollWnd(0);
}

void CAnswerOptionWnd::start()
{
    CGlobalContext *ctx = CGlobalContext::instance();
    const RoomInfo &room = ctx->roomInfo();
    CLogger &logger = CLogger::instance();
    // The logger's own poll-file operations open and write the quiz result file.
    logger.setPollFolder(ctx->options().recordpath.toQString().toStdWString());
    if (!logger.openPollFile(quizFileName(room.roomName.toQString(), room.classId).toStdWString()))
        logger.writePollLine(L"\r\n");
    logger.writePollLine(csvRow({QStringLiteral("用户名"), QStringLiteral("昵称"), QStringLiteral("选项"), QStringLiteral("结果")}));

    scanSelection();
    QuizRecord quiz;
    quiz.roomId = ctx->roomId();
    quiz.quizId = ::GetTickCount();
    quiz.multiple = m_chosen.size() != 1 ? 1 : 0;
    quiz.optionCount = std::uint8_t(m_optionNames.size());
    quiz.mask = m_chosenMask;
    std::uint8_t bytes[12];
    quiz.toBytes(bytes);
    // A quiz closed without being ended leaves its answered flags behind: without clearing them,
    // the members who answered that one would be missing from this quiz's unanswered rows.
    ctx->resetPollAnswers();
    // Stored before the quiz is sent: the result window drops answers whose quiz id differs from
    // the one in the context.
    ctx->setPollInfo(bytes);
    ctx->setPollSponsor(ctx->userId());
    if (m_protocol)
        m_protocol->sendPoll(bytes);

    auto *result = new CAnswerResultWnd(m_protocol, 0, bytes, 0);
    const std::wstring letters = m_letters.toStdWString();
    const std::wstring correct = m_chosen.toStdWString();
    result->setOptions(letters.c_str(), s_lastOptionCount);
    result->setMarkedOptions(correct.c_str(), int(correct.size()));
    result->setTotal(int(ctx->pollCount()));
    if (DuiLib::CWindowWnd::CreateOrDelete(result, ctx->mainWindow(), L"PollWnd", 0x96C80000, 0)) {
        result->CenterWindow();
        result->ShowWindow(true);
        ctx->setPollResultWnd(result->GetHWND());
    }
    closeOpenQuizWindow();
}

void CAnswerOptionWnd::submit()
{
    CGlobalContext *ctx = CGlobalContext::instance();
    scanSelection();
    QuizRecord answer;
    answer.roomId = ctx->roomId();
    answer.quizId = m_hasRecord ? QuizRecord::fromBytes(m_record).quizId : 0;
    answer.multiple = m_chosen.size() != 1 ? 1 : 0;
    answer.optionCount = std::uint8_t(s_lastOptionCount);
    answer.mask = m_chosenMask;
    std::uint8_t bytes[12];
    answer.toBytes(bytes);
    if (m_protocol)
        m_protocol->sendAnswerPoll(bytes);
    // Runs before the verdict is created and registered as pollWnd(); later it would close the
    // verdict instead.
    closeOpenQuizWindow();
    // Both strings must be in option order. An answer is right when it has the whole key and
    // nothing more: "A" against "AC" is wrong.
    const bool right = m_chosen == m_marked;
    ctx->setPollState(right ? 2 : 3);
    auto *verdict = new CAnswerOptionWnd(m_protocol, right ? Right : Wrong, bytes);
    const std::wstring marked = m_marked.toStdWString();
    const std::wstring chosen = m_chosen.toStdWString();
    verdict->setMarkedOptions(marked.c_str(), int(marked.size()));
    verdict->setChosenOptions(chosen.c_str(), int(chosen.size()));
    if (DuiLib::CWindowWnd::CreateOrDelete(verdict, ctx->mainWindow(), L"PollWnd", 0x96C80000, 0)) {
        verdict->CenterWindow();
        verdict->ShowWindow(true);
        ctx->setPollWnd(verdict->GetHWND());
    }
}

void CAnswerOptionWnd::Notify(TNotifyUI &msg)
{
    if (msg.sType == L"click" && msg.pSender) {
        const CDuiString name = msg.pSender->GetName();
        if (m_mode == SetUp && name == L"teacherAddOptionBtn")
            addLetter();
        else if (m_mode == SetUp && name == L"teacherMinusOptionBtn")
            removeLetter();
        else if (m_mode == SetUp && name == L"teacherStartAnswerBtn")
            start();
        else if (m_mode == Answering && name == L"SubmitAnswerBtn")
            submit();
        else if (m_mode == SetUp && name == L"closebtn")
            ::PostMessage(CGlobalContext::instance()->mainWindow(), 2064, 0, 0);
        // Other clicks stop here: the kit's default "closebtn" handling would close the quiz window
        // behind the main window's back, which keeps the quiz toggle and the registered windows.
        return;
    }
    if (msg.sType == L"selectchanged" && msg.pSender && m_optionNames.contains(msg.pSender->GetName().toQString())) {
        // With one correct letter the check boxes must act as a choice of one: ticking D while B
        // is ticked unticks B. This comes before the scan below, which would otherwise read both.
        if (m_mode == Answering && m_marked.size() == 1) {
            auto *changed = static_cast<COptionUI *>(msg.pSender->GetInterface(L"Option"));
            if (changed && changed->IsSelected()) {
                for (const QString &name : m_optionNames) {
                    CControlUI *c = m_PaintManager.FindControl(name.toStdWString().c_str());
                    auto *other = c ? static_cast<COptionUI *>(c->GetInterface(L"Option")) : nullptr;
                    if (other && other != changed && other->IsSelected())
                        other->Selected(false, false);
                }
            }
        }
        if (m_mode == SetUp || m_mode == Answering) {
            scanSelection();
            enable(m_mode == SetUp ? L"teacherStartAnswerBtn" : L"SubmitAnswerBtn", !m_chosen.isEmpty());
        }
        return;
    }
    WindowImplBase::Notify(msg);
}

void CAnswerOptionWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    // The window owns itself, so it must be created with new, and no member may be used after
    // this.
    delete this;
}

} // namespace tessaly

// The chat output of the classic and teacher windows: system notices, sender lines and texts
// with their fonts and emoticons, the own texts and flowers with their limits, and the chosen
// emoticon going into the input.
#include "MainWndBase.h"
#include "OutputViewHold.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/Utilities.h"
#include "controls/CTQHintOptionUI.h"
#include "controls/CTQRoomListUI.h"
#include "controls/CTQTipShapeComboUI.h"
#include "dialogs/CEmotionWnd.h"
#include "store/CSqliteMgr.h"

#include "duilib/UICombo.h"
#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"
#include "mfc/Bstr.h"
#include "win/WinUser.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QTime>

#include <algorithm>
#include <cwchar>

namespace tessaly {

using DuiLib::CHARFORMAT2W;
using DuiLib::PARAFORMAT2;

namespace {

constexpr COLORREF kNoticeColour = RGB(250, 146, 62);
constexpr COLORREF kMaleColour = RGB(56, 148, 229);
constexpr COLORREF kOtherColour = RGB(253, 117, 117);
// Overrides the male and other colours: showChatHeader picks by gender first and then puts this in
// for the user's own lines.
constexpr COLORREF kOwnColour = RGB(0, 170, 153);

// Builds a format from a height in twips, twenty to the point, so the 180 used for notices and
// sender lines is 9 points. The mask names bold, italic and underline even when effects lacks
// them, so text after a bold notice is switched back to regular instead of inheriting the style at
// the insertion point.
CHARFORMAT2W charFormat(const wchar_t *face, LONG twips, COLORREF colour, DWORD effects)
{
    CHARFORMAT2W f;
    f.dwMask = DuiLib::CFM_FACE | DuiLib::CFM_SIZE | DuiLib::CFM_COLOR | DuiLib::CFM_BOLD | DuiLib::CFM_ITALIC
               | DuiLib::CFM_UNDERLINE;
    f.dwEffects = effects;
    f.yHeight = twips;
    f.crTextColor = colour;
    // The face field holds 31 characters and the terminator.
    std::wcsncpy(f.szFaceName, face, 31);
    return f;
}

PARAFORMAT2 paraFormat(LONG indent, LONG lineSpacing)
{
    PARAFORMAT2 p;
    p.dwMask = DuiLib::PFM_STARTINDENT | DuiLib::PFM_LINESPACING;
    p.dxStartIndent = indent;
    p.dyLineSpacing = lineSpacing;
    p.bLineSpacingRule = 4;
    return p;
}

// Appends at the end with the formats; the paragraph format goes first so that it covers the
// paragraph the text opens.
void appendFormatted(DuiLib::CRichEditUI &edit, const CString &text, const CHARFORMAT2W &chars,
                     const PARAFORMAT2 *para)
{
    edit.SetSel(-1, -1);
    if (para)
        edit.SetParaFormat(*para);
    // Set while the selection is still empty: the inserted text takes the format of the insertion
    // point. After ReplaceSel the call would reach only what is typed next.
    edit.SetSelectionCharFormat(chars);
    edit.ReplaceSel(text);
}

// Student roles for the text limit: 1, 2 and 129 to 133; the administrator 250 is not limited.
bool limitedForText(int role)
{
    return role == 1 || role == 2 || (role >= 129 && role <= 133);
}

// The roles held to one flower in three seconds: those limited for texts and also 250, which may
// send texts at any pace.
bool limitedForFlower(int role)
{
    return limitedForText(role) || role == 250;
}

// The code an inserted picture reads back as: "[/" + its file's base name + "]", as the map keys it.
CString emoticonCodeOf(const CString &path)
{
    // The path "C:/faces/smile.gif" gives "[/smile]". The base name is cut at the last dot, so
    // "a.b.gif" gives "[/a.b]".
    CString code;
    code.Format(L"[/%s]", QFileInfo(path.toQString()).completeBaseName().toStdWString().c_str());
    return code;
}

} // namespace

// Turns the chat font into a rich edit format. Size counts 15 twips a unit, which is one pixel at
// 96 DPI, so size 12 becomes 180 twips. The colour is stored with red in the high byte of the
// lower three and COLORREF wants red lowest, so the bytes are taken apart and put together again:
// 0xFFFA923E becomes RGB(250, 146, 62), its top byte dropped.
CHARFORMAT2W MainWndBase::fontFormat(const FontInfo &font)
{
    const std::uint32_t c = font.colour;
    return charFormat(font.family.GetString(), LONG(font.size) * 15, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF),
                      (font.bold ? DuiLib::CFE_BOLD : 0) | (font.italic ? DuiLib::CFE_ITALIC : 0)
                          | (font.underline ? DuiLib::CFE_UNDERLINE : 0));
}


// Empties the whole output once its text has reached the control's limit, rather than cutting old
// lines off the front. The callers run it before the first append of a message, so a sender line
// and its text are not parted by it.
void MainWndBase::trimChatView()
{
    auto *output = dynamic_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"));
    if (output && output->GetTextLength() >= output->GetLimitText())
        output->SetText(L"");
}

// Writes a two-line notice, for example "★System Msg  12:30:05" and under it the text behind three
// spaces. Nothing is shown for an empty text, or while tip_option is set. The refusals of
// sendChatText and sendFlower go through here, so that option silences them too, although the text
// is still refused.
void MainWndBase::AppendSystemMessage(const CString &text, bool bold)
{
    auto *output = dynamic_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"));
    if (text.IsEmpty() || !output || CGlobalContext::instance()->options().tip_option)
        return;
    trimChatView();
    const CString time(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    const CString label = CGlobalContext::instance()->languageTable().text(30);
    CString line;
    // A table without text 30 takes the English label too, rather than opening with a bare star.
    if (!label.IsEmpty())
        line.Format(L"★%s  %s\n   %s\n", label.GetString(), time.GetString(), text.GetString());
    else
        line.Format(L"★System Msg  %s\n   %s\n", time.GetString(), text.GetString());
    const PARAFORMAT2 para = paraFormat(10, 300);
    const OutputViewHold hold(*output, m_flags & OutputHeld);
    appendFormatted(*output, line, charFormat(ChatFace, 180, kNoticeColour, bold ? DuiLib::CFE_BOLD : 0), &para);
    // A reader who has scrolled up keeps the place; the view follows new lines only while
    // OutputHeld is clear.
    if (!(m_flags & OutputHeld))
        output->EndDown();
}

// The sender line goes in first and brings its own line break, so the body starts a new paragraph
// and can give it another indent and spacing. With content_option set neither part is shown, which
// holds for the user's own texts as well; sending does not depend on it.
void MainWndBase::showChatMessage(const UserInfo &sender, const CString &text, const FontInfo &font)
{
    if (CGlobalContext::instance()->options().content_option)
        return;
    trimChatView();
    showChatHeader(sender, QTime::currentTime());
    showChatBody(text, font);
}

void MainWndBase::showChatHeader(const UserInfo &sender, const QTime &time)
{
    auto *output = dynamic_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"));
    if (!output)
        return;
    // The low four bits of flags hold one value, so they are compared as a whole and not tested
    // bit by bit. Every value except 1 gets the other sign and colour.
    const bool male = (sender.flags & 0x0F) == 1;
    COLORREF colour = male ? kMaleColour : kOtherColour;
    // Only the colour changes for the user's own line; the sign and the role mark stay as chosen
    // from the sender record.
    if (sender.userId == CGlobalContext::instance()->userId())
        colour = kOwnColour;
    CString lead = male ? L"♂ " : L"♀ ";
    if (isTeacherRole(sender.role))
        lead += L"[老师]";
    else if (sender.role == 5)
        lead += L"[助教]";
    const CString stamp = CString(time.toString(QStringLiteral("HH:mm:ss"))) + L"\n";
    CString header;
    header.Format(L"%s%s  %s  ", lead.GetString(), sender.screenName.GetString(), stamp.GetString());
    // Measured in the window's default font, not in the font the line is written with. From 198
    // pixels on the time is dropped and the name alone makes up the line.
    const QFontMetrics metrics(m_PaintManager.GetFontInfo(-1).font);
    if (metrics.horizontalAdvance(header.toQString()) >= 198)
        header.Format(L"%s%s \n", lead.GetString(), sender.screenName.GetString());
    const PARAFORMAT2 para = paraFormat(10, 400);
    const OutputViewHold hold(*output, m_flags & OutputHeld);
    appendFormatted(*output, header, charFormat(ChatFace, 180, colour, 0), &para);
}

// Cuts the text after each "]" and looks up what stands from the last "[" before it. For "hi
// [/flower]!" the first piece is "hi [/flower]" with the bracket at 3: "hi " goes in as text,
// "[/flower]" as a picture if the map knows it, and "!" as the rest without a closing bracket. An
// empty text still adds its line break.
void MainWndBase::showChatBody(const CString &text, const FontInfo &font)
{
    auto *output = dynamic_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"));
    if (!output)
        return;
    const CHARFORMAT2W chars = fontFormat(font);
    // Spacing grows with the font: size 12 gives 300 twips for letters 180 twips high.
    PARAFORMAT2 para = paraFormat(40, LONG(font.size) * 25);
    const OutputViewHold hold(*output, m_flags & OutputHeld);
    output->SetSel(-1, -1);
    output->SetParaFormat(para);
    output->SetSelectionCharFormat(chars);
    // Only codes the emoticon map knows become pictures; everything else goes in as plain text.
    const std::wstring body = text.str();
    bool pictured = false;
    std::size_t at = 0;
    while (at < body.size()) {
        const std::size_t close = body.find(L']', at);
        if (close == std::wstring::npos) {
            appendFormatted(*output, CString(body.substr(at).c_str()), chars, nullptr);
            break;
        }
        const std::wstring piece = body.substr(at, close - at + 1);
        const std::size_t open = piece.rfind(L'[');
        const std::size_t slash = piece.rfind(L'/');
        // A bracket with the piece's last slash directly before it, as in "a/[b]", is not looked
        // up and stays text. In "a/[/smile]" the last slash is the one inside the bracket, so that
        // code is still tried.
        const bool code = open != std::wstring::npos && !(open != 0 && slash != std::wstring::npos && slash + 1 == open);
        CString image;
        if (code)
            image = CGlobalContext::instance()->lookupText(CString(piece.substr(open).c_str()));
        if (!image.IsEmpty()) {
            // The first picture widens the spacing of the whole paragraph to 500 twips, since
            // exact spacing does not grow with what a line holds. The flag spares later pictures
            // in the same text a second change.
            if (!pictured) {
                pictured = true;
                para.dyLineSpacing = 500;
                output->SetSel(-1, -1);
                output->SetParaFormat(para);
            }
            if (open)
                appendFormatted(*output, CString(piece.substr(0, open).c_str()), chars, nullptr);
            output->SetSel(-1, -1);
            // The code goes in along with the picture, so that the text can be read back with
            // "[/smile]" in the picture's place.
            output->InsertImage(image, CString(piece.substr(open).c_str()));
            output->SetSelectionCharFormat(chars);
        } else {
            appendFormatted(*output, CString(piece.c_str()), chars, nullptr);
        }
        at = close + 1;
    }
    appendFormatted(*output, L"\n", chars, nullptr);
    if (!(m_flags & OutputHeld))
        output->EndDown();
}

// Fills sender from the member list. If the user is not in it, the global record is used and added
// to the list, so the next call finds it. It returns false, with sender untouched, only without a
// list; sendChatText and sendFlower check for the RoomList control beforehand and do not look at
// the result.
bool MainWndBase::ownSender(UserInfo &sender)
{
    auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
    if (!list)
        return false;
    CGlobalContext *context = CGlobalContext::instance();
    if (!list->findUser(context->userId(), &sender)) {
        sender = context->userInfo();
        CLogger::instance().logf(L"Error : Sender not find!! ID(%lu), username(%s), screenname(%s)",
                                 static_cast<unsigned long>(sender.userId), sender.userName.GetString(),
                                 sender.screenName.GetString());
        list->addUser(sender);
    }
    return true;
}

void MainWndBase::onChatMessage(WPARAM, LPARAM lParam)
{
    receiveChatMessage(reinterpret_cast<const ChatRecord *>(lParam));
}

// Takes in a text from the class. The result is -1 without a record or member list, 0 for a
// private text, which is logged and not shown, 1 for a class text, and the kind itself for an
// unknown one. The record is only read here and stays with the caller.
int MainWndBase::receiveChatMessage(const ChatRecord *record)
{
    if (!record || !control(L"RoomList"))
        return -1;
    // Copied because the record is const and an empty family has to be replaced by the default
    // face.
    FontInfo font = record->font;
    if (font.family.IsEmpty())
        font.family = ChatFace;
    // Done before the kind is checked, so even a sender whose text is turned away enters the
    // member list.
    if (m_members.userCame(record->sender))
        rebuildMemberList();
    const UserInfo &s = record->sender;
    if (record->kind == 0) {
        CLogger::instance().logf(L"Error : private text(%d), sender(%u, %s, %s)", record->kind, s.userId,
                                 s.userName.GetString(), s.screenName.GetString());
        return 0;
    }
    if (record->kind != 1) {
        CLogger::instance().logf(L"Error : text type error(%d), sender(%u, %s, %s)", record->kind, s.userId,
                                 s.userName.GetString(), s.screenName.GetString());
        return record->kind;
    }
    // After the class is over the text is not shown, yet the unread count and the flashing below
    // still go on.
    if (!(m_flags & ClassOverFlag))
        showChatMessage(s, record->text, font);
    // A text counts as read only if the discussion is in view and the output is not held. With the
    // view held further up, the new line lies out of sight and is counted.
    if (countsUnreadChat() && !((m_flags & DiscussionInView) && !(m_flags & OutputHeld))) {
        ++m_unreadCount;
        CString hint;
        // The count itself goes on rising; 99 reads "99" and 100 reads "99+".
        if (m_unreadCount >= 100)
            hint = L"99+";
        else
            hint.Format(L"%d", int(m_unreadCount));
        // The first visible tab gets the count and ends the search. The hint is set only when it
        // differs, so beyond 99 further texts leave the control alone.
        for (const wchar_t *name : {L"DisucssOp", L"DisucssOpVer"}) {
            auto *option = dynamic_cast<CTQHintOptionUI *>(control(name));
            if (option && option->IsVisible()) {
                if (CString(option->GetHintText()) != hint)
                    option->SetHintText(hint);
                break;
            }
        }
    }
    startTimer(ChatFlashTimer, 1000);
    return 1;
}

void MainWndBase::clearUnread()
{
    m_unreadCount = 0;
    // Every tab, not only the visible one: the count may sit on a tab a layout change has since hidden.
    for (const wchar_t *name : {L"DisucssOp", L"DisucssOpVer"})
        if (auto *option = dynamic_cast<CTQHintOptionUI *>(control(name)))
            option->SetHintText(L"");
}

// Each call inverts the caption, which makes the flashing while ChatFlashTimer runs. Once this
// window is in the foreground the timer is stopped; the next received class text starts it again.
void MainWndBase::flashCaption()
{
    if (::GetForegroundWindow() == m_hWnd) {
        stopTimer(ChatFlashTimer);
        return;
    }
    ::FlashWindow(m_hWnd, TRUE);
}

void MainWndBase::sendOwnChat(const UserInfo &sender, const CString &text)
{
    if (m_protocol->sendChatMessage(sender, m_chatFont, text.str()))
        return;
    // The own line is already shown: without this notice a text the class never got reads as said.
    CLogger::instance().logf(L"Error : chat message not sent, the link to the classroom server is down");
    AppendSystemMessage(languageText(42, L"You are offline, Reconnecting..."), true);
}

// Sends what the input holds. A refused text stays in the input so that the user can change or
// resend it. An accepted one is shown, sent and then cleared, and it is cleared even if the
// connection was down, in which case sendOwnChat adds a notice below the line.
void MainWndBase::sendChatText()
{
    auto *input = dynamic_cast<DuiLib::CRichEditUI *>(control(L"InputEdit"));
    if (!control(L"RoomList") || !input)
        return;
    // Pictures are turned back into their codes before the length is checked, so a flower picture
    // counts as the nine characters of "[/flower]". Exactly 300 characters still pass. Outer
    // blanks are neither counted nor sent.
    CString text(input->GetTextWithCodes());
    text.Trim();
    if (text.IsEmpty()) {
        AppendSystemMessage(languageText(29, L"Cann't send empty message, please re-input"), true);
        return;
    }
    if (text.GetLength() > 300) {
        AppendSystemMessage(languageText(28, L"The message is too long to send"), true);
        return;
    }
    const DWORD now = ::GetTickCount();
    // The tick is empty until the first send, so that one is not held back. Afterwards 2999 ms are
    // refused and 3000 pass. Flowers keep their own tick, so a flower does not delay a text.
    if (limitedForText(CGlobalContext::instance()->userRole()) && m_lastSendTick && now - *m_lastSendTick < 3000) {
        AppendSystemMessage(languageText(81, L"The message is too fast to send"), true);
        return;
    }
    UserInfo sender;
    ownSender(sender);
    showChatMessage(sender, text, m_chatFont);
    sendOwnChat(sender, text);
    input->SetText(L"");
    // The pace counts from the end of the send, which may have waited on the connection.
    m_lastSendTick = ::GetTickCount();
}

// Returns true for a notification that is dealt with here and false for one the caller should go
// on with. The window's initialisation gives false although the gift lanes are created on it, so
// the caller can still do its own part.
bool MainWndBase::onChatNotify(DuiLib::TNotifyUI &msg)
{
    const CString type = msg.sType;
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    if (type == L"windowinit") {
        createGiftLanes();
        return false;
    }
    if (type == L"return" && name == L"InputEdit") {
        sendChatText();
        return true;
    }
    if (type == L"itemselect" && (name == L"FontType" || name == L"FontSize" || name == L"FontColor")) {
        onChatFontItem(msg);
        return true;
    }
    if (type == L"scrollchanged" && name == L"OutputEdit") {
        onChatScroll(msg.wParam);
        return true;
    }
    if (type == L"selectchanged" && name == L"FaceCheck") {
        // Unticking is taken as handled but opens nothing. onEmotionSelected relies on this when
        // it unticks the box after a choice; otherwise the picker would come up again.
        if (auto *face = dynamic_cast<DuiLib::COptionUI *>(msg.pSender); face && face->IsSelected())
            openEmotionPicker();
        return true;
    }
    return false;
}

bool MainWndBase::onChatButton(const CString &name)
{
    if (name == L"SendTextBtn") {
        sendChatText();
        return true;
    }
    if (name == L"FlowerBtn") {
        sendFlower();
        return true;
    }
    if (name == L"JumpToLastMsgBtn") {
        if (auto *output = dynamic_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit")))
            output->EndDown();
        // Releasing the hold lets the next message scroll the view again; with the flag left set,
        // new lines would go on arriving out of sight.
        m_flags &= ~OutputHeld;
        // Hidden here too: an output that is at its end already reports no scroll to the end.
        if (DuiLib::CControlUI *jump = control(L"JumpToLastMsgBtn"))
            jump->SetVisible(false);
        return true;
    }
    return false;
}

// Keeps the button 12 pixels from the right and 20 from the bottom of the output. With the output
// ending at (400, 300) and a button of 80 by 24 the place is 308,256,388,280; a parent at (10, 50)
// makes it 298,206,378,230. An unchanged place returns before the attribute is set.
void MainWndBase::placeJumpButton()
{
    DuiLib::CControlUI *output = control(L"OutputEdit");
    DuiLib::CControlUI *jump = control(L"JumpToLastMsgBtn");
    if (!output || !jump)
        return;
    // A floating control's place is relative to its parent's top left.
    const RECT out = output->GetPos();
    const int width = jump->GetFixedWidth(), height = jump->GetFixedHeight();
    RECT target{out.right - 12 - width, out.bottom - 20 - height, out.right - 12, out.bottom - 20};
    if (DuiLib::CControlUI *parent = jump->GetParent())
        ::OffsetRect(&target, -parent->GetPos().left, -parent->GetPos().top);
    const RECT placed = jump->GetFloatPos();
    if (::EqualRect(&target, &placed))
        return;
    CString pos;
    pos.Format(L"%d,%d,%d,%d", int(target.left), int(target.top), int(target.right), int(target.bottom));
    jump->SetAttribute(L"pos", pos);
}

// Codes 0 to 3 and 6 hold the view and show the jump button, and 7, the end, lets it go. Other
// codes leave the state as it is. The unread count is cleared at the end only while the discussion
// is in view, as otherwise nobody has seen the texts.
void MainWndBase::onChatScroll(WPARAM code)
{
    DuiLib::CControlUI *jump = control(L"JumpToLastMsgBtn");
    if (code <= 3 || code == 6) {
        if (jump)
            jump->SetVisible(true);
        m_flags |= OutputHeld;
    } else if (code == 7) {
        if (jump)
            jump->SetVisible(false);
        m_flags &= ~OutputHeld;
        if (m_flags & DiscussionInView)
            clearUnread();
    }
}


void MainWndBase::sendFlower()
{
    // The sender record comes from the member list: without one there is nobody to send as.
    if (!control(L"RoomList"))
        return;
    const DWORD now = ::GetTickCount();
    if (limitedForFlower(CGlobalContext::instance()->userRole()) && m_lastFlowerTick && now - *m_lastFlowerTick < 3000) {
        AppendSystemMessage(languageText(81, L"The message is too fast to send"), true);
        return;
    }
    // A flower is an ordinary chat text with a fixed code; showChatBody turns it into a picture
    // through the emoticon map. What stands in the input is not touched.
    const CString text(L"[/flower]");
    UserInfo sender;
    ownSender(sender);
    showChatMessage(sender, text, m_chatFont);
    sendOwnChat(sender, text);
    m_lastFlowerTick = ::GetTickCount();
}

// Takes over the string: every path past the null check reaches SysFreeString, so the poster must
// not free it, and a new early return here would leak it. The path is copied into a CString before
// that. With the input disabled the choice is dropped, but the box is still unticked.
void MainWndBase::onEmotionSelected(WPARAM, LPARAM lParam)
{
    BSTR path = reinterpret_cast<BSTR>(lParam);
    if (!path)
        return;
    // Unticked as a click would untick it: the box's own handler hears of it.
    if (auto *check = dynamic_cast<DuiLib::COptionUI *>(control(L"FaceCheck")))
        check->Selected(false);
    auto *input = dynamic_cast<DuiLib::CRichEditUI *>(control(L"InputEdit"));
    if (input && input->IsEnabled()) {
        input->SetFocus();
        const CString file(path);
        input->InsertImage(file, emoticonCodeOf(file));
    }
    ::SysFreeString(path);
}

// Loads the stored font and brings the controls in line with it. The combos are emptied first, so
// a second call does not double their entries.
void MainWndBase::initChatFont()
{
    CSqliteMgr::instance()->GetFontInfo(m_chatFont);
    if (auto *type = dynamic_cast<DuiLib::CComboUI *>(control(L"FontType"))) {
        type->RemoveAll();
        std::vector<std::wstring> faces;
        enumFontFamilies(chatFontCharSet(), faces);
        int chosen = -1;
        for (const std::wstring &face : faces) {
            auto *item = new DuiLib::CListLabelElementUI;
            item->SetText(face.c_str());
            item->SetToolTip(face.c_str());
            type->Add(item);
            // The last entry of the chat face is chosen.
            if (CString(face.c_str()).CompareNoCase(m_chatFont.family) == 0)
                chosen = type->GetCount() - 1;
        }
        if (chosen >= 0)
            type->SelectItem(chosen, false, false);
    }
    if (auto *size = dynamic_cast<DuiLib::CComboUI *>(control(L"FontSize"))) {
        size->RemoveAll();
        for (int s = 9; s <= 15; ++s) {
            auto *item = new DuiLib::CListLabelElementUI;
            item->SetText(std::to_wstring(s).c_str());
            size->Add(item);
        }
        // The entries run from 9 to 15, so the index is the size less 9: size 12 selects entry 3.
        // A stored size outside the range selects nothing and is kept as it is.
        if (m_chatFont.size >= 9 && m_chatFont.size <= 15)
            size->SelectItem(m_chatFont.size - 9, false, false);
    }
    if (auto *colour = dynamic_cast<CTQTipShapeComboUI *>(control(L"FontColor"))) {
        const auto found = std::find(std::begin(ChatColours), std::end(ChatColours), m_chatFont.colour);
        if (found != std::end(ChatColours)) {
            colour->selectItem(int(found - std::begin(ChatColours)));
        } else {
            // A colour missing from ChatColours has no entry to select, so the font falls back to
            // opaque black and entry 4, and the change is passed on. The black here and the fifth
            // colour of the table have to stay the same.
            m_chatFont.colour = 0xFF000000;
            colour->selectItem(4);
            chatFontChanged();
        }
    }
    // The three values are copied before the first box is set. A handler that changes m_chatFont
    // in between therefore cannot alter what the later boxes get.
    const struct { const wchar_t *name; std::uint8_t on; } checks[] = {
        {L"BoldCheck", m_chatFont.bold}, {L"ItalicCheck", m_chatFont.italic}, {L"UnderlineCheck", m_chatFont.underline}};
    // Set as a click would set them: the window's own handler hears of each change.
    for (const auto &c : checks)
        if (auto *box = dynamic_cast<DuiLib::COptionUI *>(control(c.name)))
            box->Selected(c.on != 0);
}

// Needs a sender: onChatNotify sees to that by matching the control's name first. The combos are
// asked for their current entry, while the colour control delivers its index in wParam, where
// anything outside 0 to 4 is ignored to stay within ChatColours.
void MainWndBase::onChatFontItem(DuiLib::TNotifyUI &msg)
{
    const CString name = msg.pSender->GetName();
    if (name == L"FontType" || name == L"FontSize") {
        auto *combo = dynamic_cast<DuiLib::CComboUI *>(msg.pSender);
        DuiLib::CControlUI *item = combo ? combo->GetItemAt(combo->GetCurSel()) : nullptr;
        if (!item)
            return;
        if (name == L"FontType")
            m_chatFont.family = item->GetText();
        else
            m_chatFont.size = CString(item->GetText()).toQString().toInt();
    } else {
        const int index = int(msg.wParam);
        if (index < 0 || index > 4)
            return;
        m_chatFont.colour = ChatColours[index];
    }
    chatFontChanged();
}

void MainWndBase::openEmotionPicker()
{
    DuiLib::CControlUI *face = control(L"FaceCheck");
    if (!face)
        return;
    // The picker closes and deletes itself when it loses the focus or a face is chosen.
    auto *picker = new CEmotionWnd;
    if (!DuiLib::CWindowWnd::CreateOrDelete(picker, m_hWnd, L"EmotionWnd", 0x90000000 /* WS_POPUP | WS_VISIBLE */, 0)) {
        return;
    }
    // The handle is kept and not the pointer, which would dangle once the picker has deleted
    // itself.
    m_emotionPickerWindow = picker->GetHWND();
    placeAboveBoxAtRightEdge(m_emotionPickerWindow, *face);
    picker->ShowWindow(true, true);
}

// Puts an open picker back at its box. The stored handle is not reset when the picker closes,
// hence the IsWindow test.
void MainWndBase::placeEmotionPicker()
{
    DuiLib::CControlUI *face = control(L"FaceCheck");
    if (face && m_emotionPickerWindow && ::IsWindow(m_emotionPickerWindow))
        placeAboveBoxAtRightEdge(m_emotionPickerWindow, *face);
}

} // namespace tessaly

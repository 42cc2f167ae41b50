/*
 * Runs a modal message box and turns the button that closed it into a result code. InitWindow
 * fills the skin's controls and builds the button row, and windowinit then triggers the fitting to
 * the message. Notify closes the box for a known button, whose code ShowModal returns, whereas a
 * click on the link opens its target through the shell and leaves the box open.
 */
#include "dialogs/CTQMessageBox.h"

#include "dialogs/CTQMessageUI.h"
#include "dialogs/MessageBoxLayout.h"

#include "common/CLogger.h"
#include "win32/shell/Shell.h"

#include "duilib/UIContainer.h"
#include "duilib/UICommonControls.h"

#include <QHash>

#include <new>

namespace tessaly {

using namespace DuiLib;

namespace {

std::wstring w(const QString &s)
{
    return s.toStdWString();
}

} // namespace

// The target falls back to the link text, so it is empty only when both arguments are, and Notify
// then opens nothing.
CTQMessageBox::CTQMessageBox(const QString &message, const QString &caption, int type, const QString &warning,
                             const QString &linkText, const QString &linkTarget)
    : m_message(message)
    , m_caption(caption)
    , m_warning(warning)
    , m_linkText(linkText)
    , m_linkTarget(linkTarget.isEmpty() ? linkText : linkTarget)
    , m_type(type)
{
}

// These are the Windows codes, from IDOK 1 to IDNO 7, with IDCLOSE 8 and IDCONTINUE 11. The close
// button therefore gives 8 and not IDCANCEL, and a caller that treats both as a refusal must test
// for 2 and 8.
UINT CTQMessageBox::resultOf(const QString &name)
{
    static const QHash<QString, UINT> results{{"OkBtn", 1},  {"CancelBtn", 2}, {"AbortBtn", 3},
                                              {"RetryBtn", 4}, {"IgnoreBtn", 5}, {"YesBtn", 6},
                                              {"NoBtn", 7},    {"closebtn", 8},  {"ContinueBtn", 11}};
    return results.value(name, 0);
}

CControlUI *CTQMessageBox::CreateControl(LPCTSTR pstrClass)
{
    if (pstrClass && CDuiString(pstrClass).CompareNoCase(L"TQMessage") == 0)
        return new CTQMessageUI;
    return nullptr;
}

void CTQMessageBox::InitWindow()
{
    if (!m_caption.isEmpty()) {
        if (CControlUI *c = m_PaintManager.FindControl(L"BoxCaption"))
            c->SetText(w(m_caption).c_str());
    }
    if (!m_message.isEmpty()) {
        if (CControlUI *c = m_PaintManager.FindControl(L"MsgText"))
            c->SetText(w(m_message).c_str());
    }
    if (!m_warning.isEmpty()) {
        if (CControlUI *c = m_PaintManager.FindControl(L"WarningText")) {
            c->SetText(w(m_warning).c_str());
            // The tooltip carries the same text, so the warning can be read even where the line is
            // too narrow for it.
            c->SetToolTip(w(m_warning).c_str());
            c->SetVisible(true);
        }
    }
    if (!m_linkText.isEmpty()) {
        if (CControlUI *c = m_PaintManager.FindControl(L"LinkText")) {
            CDuiString text;
            // DuiLib's text markup: a makes the text a link, which raises the link notification, f
            // 1 selects font 1 and u underlines. The temporary wide string lives until Format has
            // copied it.
            text.Format(L"{a}{f 1}{u}%s{/u}{/f}{/a}", w(m_linkText).c_str());
            c->SetText(text);
            c->SetVisible(true);
        }
    }
    buildButtons();
}

void CTQMessageBox::buildButtons()
{
    const int type = m_type;
    // OkBtn alone gets a caption here, one wording for type 0 and another for the other types; the
    // remaining buttons get an empty string.
    buildMessageBoxButtons(m_PaintManager, messageBoxButtons(type), [type](const QString &name) {
        if (name != QLatin1String("OkBtn"))
            return QString();
        return type == 0 ? QStringLiteral("知道了") : QStringLiteral("确定");
    });
}

void CTQMessageBox::fitMessage()
{
    fitMessageText(*this, m_PaintManager, m_message, L"message box");
}

void CTQMessageBox::Notify(TNotifyUI &msg)
{
    if (msg.sType == L"windowinit") {
        fitMessage();
        return;
    }
    if (msg.sType == L"click") {
        // A missing sender becomes an empty name and so code 0, which no button uses; such clicks
        // go on to the base class.
        const UINT result = resultOf(msg.pSender ? msg.pSender->GetName().toQString() : QString());
        if (result) {
            Close(result);
            return;
        }
        WindowImplBase::Notify(msg);
        return;
    }
    if (msg.sType == L"link") {
        // Link notifications end here whether or not they open something; those from a control
        // other than LinkText are dropped.
        if (msg.pSender && msg.pSender->GetName() == L"LinkText" && !m_linkTarget.isEmpty())
            win32::shellOpen(m_linkTarget);
        return;
    }
    WindowImplBase::Notify(msg);
}

void CTQMessageBox::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    // Nothing may follow this line that uses a member.
    delete this;
}

LRESULT CTQMessageBox::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

UINT showTQMessageBox(HWND parent, const QString &message, const QString &caption, int type, const QString &warning,
                      const QString &linkText, const QString &linkTarget)
{
    // A target without a link text is dropped before construction, so the fallback there cannot
    // bring it back.
    auto *box = new (std::nothrow)
        CTQMessageBox(message, caption, type, warning, linkText, linkText.isEmpty() ? QString() : linkTarget);
    if (!box)
        return 0;
    if (!DuiLib::CWindowWnd::CreateOrDelete(box, parent, L"TQMessageBox", 0x96C80000, 0)) {
        CLogger::instance().logf(L"Error : showTQMessageBox: cannot create the box");
        return 0;
    }
    box->CenterWindow();
    // Closing the window destroys the box, so this is the last permitted use of the pointer.
    return box->ShowModal();
}

} // namespace tessaly

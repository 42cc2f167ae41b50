/*
 * Runs a modal message box with a check box and packs the button and the tick into one number.
 * showCheckMessageBox creates the window, InitWindow fills in texts and buttons, and the later
 * windowinit notification fits the box to its message. A click goes through resultOf, and a
 * non-zero result closes the box and comes back from ShowModal.
 */
#include "dialogs/CTQCheckMessageBox.h"

#include "dialogs/CTQMessageUI.h"
#include "dialogs/MessageBoxLayout.h"

#include "common/CLogger.h"
#include "win32/msg/WindowLong.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"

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

CTQCheckMessageBox::CTQCheckMessageBox(const QString &message, const QString &caption, int buttons,
                                       const QString &checkText, const QString &warning)
    : m_message(message)
    , m_caption(caption)
    , m_checkText(checkText)
    , m_warning(warning)
    , m_buttons(buttons)
{
}

// An unknown name gives 0 and then fails the mask test too, so a tick alone never makes a result.
// With the box ticked, YesBtn gives 64 | 0x200 = 576, while NoBtn stays 128.
UINT CTQCheckMessageBox::resultOf(const QString &name, bool checked)
{
    static const QHash<QString, UINT> results{{"closebtn", kClosed}, {"OkBtn", kOk},       {"CancelBtn", kCancel},
                                              {"AbortBtn", kAbort},  {"RetryBtn", kRetry}, {"IgnoreBtn", kIgnore},
                                              {"YesBtn", kYes},      {"NoBtn", kNo},       {"ContinueBtn", kContinue}};
    UINT result = results.value(name, 0);
    // Closing, cancelling and declining never carry the standing choice.
    if (checked && (result & (kOk | kAbort | kRetry | kIgnore | kYes | kContinue)))
        result |= kChecked;
    return result;
}

CControlUI *CTQCheckMessageBox::CreateControl(LPCTSTR pstrClass)
{
    if (pstrClass && CDuiString(pstrClass).CompareNoCase(L"TQMessage") == 0)
        return new CTQMessageUI;
    return nullptr;
}

void CTQCheckMessageBox::InitWindow()
{
    // An empty text leaves the skin's own content and visibility as they are, here and in the
    // blocks below.
    if (!m_caption.isEmpty()) {
        if (CControlUI *c = m_PaintManager.FindControl(L"BoxCaption"))
            c->SetText(w(m_caption).c_str());
    }
    if (!m_message.isEmpty()) {
        if (CControlUI *c = m_PaintManager.FindControl(L"MsgText"))
            c->SetText(w(m_message).c_str());
    }
    if (!m_checkText.isEmpty()) {
        if (CControlUI *c = m_PaintManager.FindControl(L"TQCheck")) {
            c->SetText(w(m_checkText).c_str());
            c->SetVisible(true);
        }
    }
    if (!m_warning.isEmpty()) {
        if (CControlUI *c = m_PaintManager.FindControl(L"WaringText")) {
            c->SetText(w(m_warning).c_str());
            // Only the text is set here; Notify reveals the line when the check box becomes
            // selected.
            c->SetVisible(false);
        }
    }
    buildButtons();
}

void CTQCheckMessageBox::buildButtons()
{
    const int set = m_buttons;
    // The callback maps a button name to a caption: set 0 words OkBtn differently from the other
    // sets, YesBtn has a caption only in set 4, and other names get an empty string. It captures a
    // copy of the set, so it does not depend on this object.
    buildMessageBoxButtons(m_PaintManager, messageBoxButtons(set), [set](const QString &name) {
        if (name == QLatin1String("OkBtn"))
            return set == 0 ? QStringLiteral("知道了") : QStringLiteral("确定");
        if (name == QLatin1String("YesBtn") && set == 4)
            return QStringLiteral("是");
        return QString();
    });
}

void CTQCheckMessageBox::fitMessage()
{
    fitMessageText(*this, m_PaintManager, m_message, L"check message box");
}

bool CTQCheckMessageBox::isChecked()
{
    // A missing control, or one without the Option interface, counts as not ticked.
    CControlUI *found = m_PaintManager.FindControl(L"TQCheck");
    auto *check = found ? static_cast<COptionUI *>(found->GetInterface(L"Option")) : nullptr;
    return check && check->IsSelected();
}

void CTQCheckMessageBox::Notify(TNotifyUI &msg)
{
    if (msg.sType == L"windowinit") {
        fitMessage();
        return;
    }
    if (msg.sType == L"click") {
        // The tick is read at the moment of the click. A click without a sender becomes an empty
        // name and so 0, which leaves it to the base class; closebtn is caught here first and
        // closes with its own bit.
        const UINT result = resultOf(msg.pSender ? msg.pSender->GetName().toQString() : QString(), isChecked());
        if (result) {
            Close(result);
            return;
        }
        WindowImplBase::Notify(msg);
        return;
    }
    // The CheckBox test keeps other option controls from switching the warning. A DuiLib check box
    // is itself an option, so its state is read through the Option interface.
    if (msg.sType == L"selectchanged" && msg.pSender && msg.pSender->GetInterface(L"CheckBox")) {
        if (CControlUI *warning = m_PaintManager.FindControl(L"WaringText"))
            warning->SetVisible(static_cast<COptionUI *>(msg.pSender->GetInterface(L"Option"))->IsSelected());
        return;
    }
    WindowImplBase::Notify(msg);
}

void CTQCheckMessageBox::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    // The object ends with its window, so the result has to travel through Close and cannot be
    // read from a member afterwards.
    delete this;
}

LRESULT CTQCheckMessageBox::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

UINT showCheckMessageBox(HWND parent, const QString &message, const QString &caption, int buttons,
                         const QString &checkText, const QString &warning)
{
    auto *box = new (std::nothrow) CTQCheckMessageBox(message, caption, buttons, checkText, warning);
    if (!box)
        return 0;
    if (!DuiLib::CWindowWnd::CreateOrDelete(box, parent, L"TQMessageBox", 0x96C80000, win32::WS_EX_TOPMOST)) {
        CLogger::instance().logf(L"Error : showCheckMessageBox: cannot create the box");
        return 0;
    }
    box->CenterWindow();
    // The box deletes itself while closing, so the pointer must not be used once ShowModal has
    // returned.
    return box->ShowModal();
}

} // namespace tessaly

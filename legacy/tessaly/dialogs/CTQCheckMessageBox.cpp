#include "dialogs/CTQCheckMessageBox.h"

#include "dialogs/CTQMessageUI.h"

#include "common/CLogger.h"
#include "win32/msg/WindowLong.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"

#include <QHash>

#include <cmath>
#include <new>

namespace tessaly {

using namespace DuiLib;

namespace {

// The image buttons' column in "Button.png" (normal row at y 0, hot and pushed at y 20).
int buttonColumn(const QString &name)
{
    static const QHash<QString, int> columns{{"NoBtn", 0},    {"CancelBtn", 45}, {"RetryBtn", 90}, {"ContinueBtn", 135},
                                             {"YesBtn", 180}, {"AbortBtn", 225}, {"IgnoreBtn", 270}};
    return columns.value(name, -1);
}

struct ButtonSpec
{
    QString name;
    QString text; // empty: a picture button
};

QList<ButtonSpec> buttonsOfSet(int set)
{
    switch (set) {
    case 0:
        return {{"OkBtn", QStringLiteral("知道了")}};
    case 1:
        return {{"OkBtn", QStringLiteral("确定")}, {"CancelBtn", {}}};
    case 2:
        return {{"AbortBtn", {}}, {"RetryBtn", {}}, {"IgnoreBtn", {}}};
    case 3:
        return {{"YesBtn", {}}, {"NoBtn", {}}, {"CancelBtn", {}}};
    case 4:
        return {{"YesBtn", QStringLiteral("是")}, {"NoBtn", {}}};
    case 5:
        return {{"RetryBtn", {}}, {"CancelBtn", {}}};
    case 6:
        return {{"CancelBtn", {}}, {"RetryBtn", {}}, {"ContinueBtn", {}}};
    default:
        return {};
    }
}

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
            c->SetVisible(false);
        }
    }
    buildButtons();
}

void CTQCheckMessageBox::buildButtons()
{
    CControlUI *found = m_PaintManager.FindControl(L"ButtonLayout");
    auto *row = found ? static_cast<CContainerUI *>(found->GetInterface(L"Container")) : nullptr;
    const QList<ButtonSpec> buttons = buttonsOfSet(m_buttons);
    if (!row || buttons.isEmpty())
        return;
    row->Add(new CControlUI);
    for (int i = 0; i < buttons.size(); ++i) {
        const ButtonSpec &spec = buttons.at(i);
        if (i > 0) {
            auto *gap = new CControlUI;
            gap->SetAttribute(L"width", L"10");
            row->Add(gap);
        }
        QString attributes;
        if (!spec.text.isEmpty()) {
            attributes = QStringLiteral("width=\"45\" height=\"20\" font=\"0\" borderround=\"2,2\" textcolor=\"#FFF7F9FA\" "
                                        "bkcolor=\"#FF3894E5\" hotbkcolor=\"#FF31A4E0\" text=\"%1\"")
                             .arg(spec.text);
        } else {
            const int x = buttonColumn(spec.name);
            attributes = QStringLiteral("width=\"45\" height=\"20\" bkimage=\"file='Button.png' source='%1,0,%2,20'\" "
                                        "hotimage=\"file='Button.png' source='%1,20,%2,40'\" "
                                        "pushedimage=\"file='Button.png' source='%1,20,%2,40'\"")
                             .arg(x)
                             .arg(x + 45);
        }
        auto *button = new CButtonUI;
        button->ApplyAttributeList(w(attributes).c_str());
        row->Add(button);
        button->SetName(w(spec.name).c_str());
    }
    row->Add(new CControlUI);
}

void CTQCheckMessageBox::fitMessage()
{
    CControlUI *found = m_PaintManager.FindControl(L"MsgText");
    auto *text = found ? static_cast<CTQMessageUI *>(found->GetInterface(L"TQMessage")) : nullptr;
    CControlUI *area = m_PaintManager.FindControl(L"TextArea");
    if (m_message.isEmpty() || !text || !area)
        return;
    const SIZE need = text->measureText();
    RECT box = area->GetPos();
    if (auto *container = static_cast<CContainerUI *>(area->GetInterface(L"Container"))) {
        const RECT inset = container->GetInset();
        box.left += inset.left;
        box.top += inset.top;
        box.right -= inset.right;
        box.bottom -= inset.bottom;
    }
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    if (width <= 0) {
        // A text area without room would divide by zero: the box keeps its layout.
        CLogger::instance().logf(L"Error : check message box text area has no width (%d)", width);
        return;
    }
    text->SetFixedWidth(width);
    if (need.cx <= width) {
        text->SetFixedHeight(need.cy);
        return;
    }
    const int lines = int(std::ceil(double(need.cx) / double(width)));
    const int total = lines * need.cy;
    if (total > height) {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        ResizeClient(client.right - client.left, client.bottom - client.top + total - height);
    }
    text->SetFixedHeight(total);
}

bool CTQCheckMessageBox::isChecked()
{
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
        const UINT result = resultOf(msg.pSender ? msg.pSender->GetName().toQString() : QString(), isChecked());
        if (result) {
            Close(result);
            return;
        }
        WindowImplBase::Notify(msg);
        return;
    }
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
    delete this;
}

UINT showCheckMessageBox(HWND parent, const QString &message, const QString &caption, int buttons,
                         const QString &checkText, const QString &warning)
{
    auto *box = new (std::nothrow) CTQCheckMessageBox(message, caption, buttons, checkText, warning);
    if (!box)
        return 0;
    if (!box->Create(parent, L"TQMessageBox", 0x96C80000, win32::WS_EX_TOPMOST)) {
        CLogger::instance().logf(L"Error : showCheckMessageBox: cannot create the box");
        return 0;
    }
    box->CenterWindow();
    return box->ShowModal();
}

} // namespace tessaly

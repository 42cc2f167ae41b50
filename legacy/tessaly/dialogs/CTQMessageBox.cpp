#include "dialogs/CTQMessageBox.h"

#include "dialogs/CTQMessageUI.h"

#include "common/CLogger.h"
#include "win32/shell/Shell.h"

#include "duilib/UIContainer.h"
#include "duilib/UICommonControls.h"

#include <QHash>

#include <cmath>
#include <new>

namespace tessaly {

using namespace DuiLib;

namespace {

// The image buttons' column in "Button.png" (normal row at y 0, hot and pushed at y 20).
int buttonColumn(const QString &name)
{
    static const QHash<QString, int> columns{{"NoBtn", 0},     {"CancelBtn", 45}, {"RetryBtn", 90}, {"ContinueBtn", 135},
                                             {"YesBtn", 180},  {"AbortBtn", 225}, {"IgnoreBtn", 270}};
    return columns.value(name, -1);
}

QStringList buttonsOfType(int type)
{
    switch (type) {
    case 0:
    case 1:
        return type == 0 ? QStringList{"OkBtn"} : QStringList{"OkBtn", "CancelBtn"};
    case 2:
        return {"AbortBtn", "RetryBtn", "IgnoreBtn"};
    case 3:
        return {"YesBtn", "NoBtn", "CancelBtn"};
    case 4:
        return {"YesBtn", "NoBtn"};
    case 5:
        return {"RetryBtn", "CancelBtn"};
    case 6:
        return {"CancelBtn", "RetryBtn", "ContinueBtn"};
    default:
        return {};
    }
}

std::wstring w(const QString &s)
{
    return s.toStdWString();
}

} // namespace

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
            c->SetToolTip(w(m_warning).c_str());
            c->SetVisible(true);
        }
    }
    if (!m_linkText.isEmpty()) {
        if (CControlUI *c = m_PaintManager.FindControl(L"LinkText")) {
            CDuiString text;
            text.Format(L"{a}{f 1}{u}%s{/u}{/f}{/a}", w(m_linkText).c_str());
            c->SetText(text);
            c->SetVisible(true);
        }
    }
    buildButtons();
}

void CTQMessageBox::buildButtons()
{
    auto *row = static_cast<CContainerUI *>(m_PaintManager.FindControl(L"ButtonLayout"));
    if (!row || !row->GetInterface(L"Container"))
        return;
    const QStringList buttons = buttonsOfType(m_type);
    if (buttons.isEmpty())
        return;
    row->Add(new CControlUI);
    for (int i = 0; i < buttons.size(); ++i) {
        const QString &name = buttons.at(i);
        if (i > 0) {
            auto *gap = new CControlUI;
            gap->SetAttribute(L"width", L"10");
            row->Add(gap);
        }
        auto *button = new CButtonUI;
        QString attributes;
        if (name == QLatin1String("OkBtn")) {
            attributes = QStringLiteral("width=\"45\" height=\"20\" font=\"0\" borderround=\"2,2\" textcolor=\"#FFF7F9FA\" "
                                        "bkcolor=\"#FF3894E5\" hotbkcolor=\"#FF31A4E0\" text=\"%1\"")
                             .arg(m_type == 0 ? QStringLiteral("知道了") : QStringLiteral("确定"));
        } else {
            const int x = buttonColumn(name);
            attributes = QStringLiteral("width=\"45\" height=\"20\" bkimage=\"file='Button.png' source='%1,0,%2,20'\" "
                                        "hotimage=\"file='Button.png' source='%1,20,%2,40'\" "
                                        "pushedimage=\"file='Button.png' source='%1,20,%2,40'\"")
                             .arg(x)
                             .arg(x + 45);
        }
        button->ApplyAttributeList(w(attributes).c_str());
        row->Add(button);
        button->SetName(w(name).c_str());
    }
    row->Add(new CControlUI);
}

void CTQMessageBox::fitMessage()
{
    auto *text = static_cast<CTQMessageUI *>(m_PaintManager.FindControl(L"MsgText"));
    CControlUI *area = m_PaintManager.FindControl(L"TextArea");
    if (m_message.isEmpty() || !text || !area || !text->GetInterface(L"TQMessage"))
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
        // A text area with no room would divide by zero: the box keeps its layout.
        CLogger::instance().logf(L"Error : message box text area has no width (%d)", width);
        return;
    }
    text->SetFixedWidth(width);
    if (need.cx > width) {
        const int lines = int(std::ceil(double(need.cx) / double(width)));
        const int total = lines * need.cy;
        if (total > height) {
            RECT client;
            ::GetClientRect(m_hWnd, &client);
            ResizeClient(client.right - client.left, client.bottom - client.top + total - height);
        }
        text->SetFixedHeight(total);
    } else {
        text->SetFixedHeight(need.cy);
    }
}

void CTQMessageBox::Notify(TNotifyUI &msg)
{
    if (msg.sType == L"windowinit") {
        fitMessage();
        return;
    }
    if (msg.sType == L"click") {
        const UINT result = resultOf(msg.pSender ? msg.pSender->GetName().toQString() : QString());
        if (result) {
            Close(result);
            return;
        }
        WindowImplBase::Notify(msg);
        return;
    }
    if (msg.sType == L"link") {
        if (!m_linkTarget.isEmpty())
            win32::shellOpen(m_linkTarget);
        return;
    }
    WindowImplBase::Notify(msg);
}

void CTQMessageBox::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

UINT showTQMessageBox(HWND parent, const QString &message, const QString &caption, int type, const QString &warning,
                      const QString &linkText, const QString &linkTarget)
{
    auto *box = new (std::nothrow)
        CTQMessageBox(message, caption, type, warning, linkText, linkText.isEmpty() ? QString() : linkTarget);
    if (!box)
        return 0;
    if (!box->Create(parent, L"TQMessageBox", 0x96C80000, 0)) {
        // A window that failed in its creation was destroyed, and the box with it.
        CLogger::instance().logf(L"Error : showTQMessageBox: cannot create the box");
        return 0;
    }
    box->CenterWindow();
    return box->ShowModal();
}

} // namespace tessaly

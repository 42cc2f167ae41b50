#include "dialogs/MessageBoxLayout.h"

#include "dialogs/CTQMessageUI.h"

#include "common/CLogger.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"

#include <QHash>

#include <cmath>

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

} // namespace

QStringList messageBoxButtons(int type)
{
    switch (type) {
    case 0:
        return {"OkBtn"};
    case 1:
        return {"OkBtn", "CancelBtn"};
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

void buildMessageBoxButtons(CPaintManagerUI &pm, const QStringList &names,
                            const std::function<QString(const QString &name)> &textOf)
{
    CControlUI *found = pm.FindControl(L"ButtonLayout");
    auto *row = found ? static_cast<CContainerUI *>(found->GetInterface(L"Container")) : nullptr;
    if (!row || names.isEmpty())
        return;
    row->Add(new CControlUI);
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        if (i > 0) {
            auto *gap = new CControlUI;
            gap->SetAttribute(L"width", L"10");
            row->Add(gap);
        }
        const QString text = textOf(name);
        QString attributes;
        if (!text.isEmpty()) {
            attributes = QStringLiteral("width=\"45\" height=\"20\" font=\"0\" borderround=\"2,2\" textcolor=\"#FFF7F9FA\" "
                                        "bkcolor=\"#FF3894E5\" hotbkcolor=\"#FF31A4E0\" text=\"%1\"")
                             .arg(text);
        } else {
            const int x = buttonColumn(name);
            attributes = QStringLiteral("width=\"45\" height=\"20\" bkimage=\"file='Button.png' source='%1,0,%2,20'\" "
                                        "hotimage=\"file='Button.png' source='%1,20,%2,40'\" "
                                        "pushedimage=\"file='Button.png' source='%1,20,%2,40'\"")
                             .arg(x)
                             .arg(x + 45);
        }
        auto *button = new CButtonUI;
        button->ApplyAttributeList(attributes.toStdWString().c_str());
        row->Add(button);
        button->SetName(name.toStdWString().c_str());
    }
    row->Add(new CControlUI);
}

void fitMessageText(CWindowWnd &window, CPaintManagerUI &pm, const QString &message, const wchar_t *box)
{
    CControlUI *found = pm.FindControl(L"MsgText");
    auto *text = found ? static_cast<CTQMessageUI *>(found->GetInterface(L"TQMessage")) : nullptr;
    CControlUI *area = pm.FindControl(L"TextArea");
    if (message.isEmpty() || !text || !area)
        return;
    // The label measures itself in the window's font 0, the font its own measuring uses everywhere.
    const SIZE need = text->measureText();
    RECT rc = area->GetPos();
    if (auto *container = static_cast<CContainerUI *>(area->GetInterface(L"Container"))) {
        const RECT inset = container->GetInset();
        rc.left += inset.left;
        rc.top += inset.top;
        rc.right -= inset.right;
        rc.bottom -= inset.bottom;
    }
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    if (width <= 0) {
        // A text area without room would divide by zero: the box keeps its layout.
        CLogger::instance().logf(L"Error : %s text area has no width (%d)", box, width);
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
        ::GetClientRect(window.GetHWND(), &client);
        window.ResizeClient(client.right - client.left, client.bottom - client.top + total - height);
    }
    text->SetFixedHeight(total);
}

} // namespace tessaly

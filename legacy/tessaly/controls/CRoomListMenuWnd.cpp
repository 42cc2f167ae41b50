/*
 * Builds a popup column of command buttons from a bit mask and turns a click into a notification
 * sent through the row's own paint manager. WM_CREATE builds the buttons, and from then on the
 * menu's paint manager sees each message before the base window does. A click reaches Notify,
 * which reports to the row's manager and then posts WM_CLOSE. The row pointer may become null at
 * any time before that, so it is tested at each use.
 */
#include "controls/CRoomListMenuWnd.h"

#include "controls/CTQRoomListElementUI.h"
#include "controls/ControlHelpers.h"

#include "duilib/UIContainer.h"

namespace tessaly {

using namespace DuiLib;

namespace {

struct Entry
{
    UINT bit;
    const wchar_t *name;
    int textId;
    const wchar_t *fallback;
};

// Top to bottom.
const Entry kEntries[] = {{CRoomListMenuWnd::kForbidText, L"forbidtext", 800, L"Forbid Text"},
                          {CRoomListMenuWnd::kAllowText, L"allowtext", 801, L"Allow Text"},
                          {CRoomListMenuWnd::kKickOut, L"kickout", 35, L"Kick Out"},
                          {CRoomListMenuWnd::kSpeak, L"speak", 802, L"speak"}};

} // namespace

CRoomListMenuWnd::CRoomListMenuWnd(CTQRoomListElementUI *row, UINT entries)
    : m_pRow(row)
    , m_entries(entries)
{
}

void CRoomListMenuWnd::build()
{
    // With none of the four bits set, the paint manager is never initialised, and HandleMessage
    // passes everything to the base window.
    if (!(m_entries & (kForbidText | kAllowText | kKickOut | kSpeak)))
        return;
    m_pm.Init(m_hWnd);
    auto *root = new CVerticalLayoutUI;
    m_pm.AttachDialog(root);
    root->ApplyAttributeList(L"bkcolor=\"#FFEBEFF2\" bordercolor=\"#FFC1D0DB\" bordersize=\"1\" inset=\"1,1,1,1\"");
    m_pm.AddNotifier(this);
    int count = 0;
    for (const Entry &e : kEntries) {
        if (!(m_entries & e.bit))
            continue;
        auto *button = new CButtonUI;
        const QString attributes =
            QStringLiteral("name=\"%1\" bkcolor=\"#FFF2F2F2\" textcolor=\"#FF222222\" hottextcolor=\"#FFE6E6E6\" "
                           "pushedtextcolor=\"#FFE6E6E6\" hotbkcolor=\"#FF606971\" pushedbkcolor=\"#FF606971\" height=\"25\" "
                           "align=\"left\" valign=\"vcenter\" textpadding=\"20,0,0,0\"")
                .arg(QString::fromWCharArray(e.name));
        button->ApplyAttributeList(attributes.toStdWString().c_str());
        button->SetText(uiText(e.textId, e.fallback).toStdWString().c_str()); // as typed, no markup
        root->Add(button);
        ++count;
    }
    // Each button is 25 high and the extra 2 covers the one-pixel inset above and below, so mask
    // 0x11 gives two buttons and a height of 52.
    ResizeClient(100, 25 * count + 2);
}

LRESULT CRoomListMenuWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CREATE)
        build();
    LRESULT result = 0;
    if (m_pm.GetPaintWindow() && m_pm.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CRoomListMenuWnd::Notify(TNotifyUI &msg)
{
    if (!(msg.sType == L"click") || !msg.pSender)
        return;
    const CDuiString name = msg.pSender->GetName();
    const bool userCommand = name == L"kickout" || name == L"forbidtext" || name == L"allowtext";
    if (!userCommand && !(name == L"speak"))
        return;
    const UserInfo *user = m_pRow ? m_pRow->user() : nullptr;
    CPaintManagerUI *rowManager = m_pRow ? m_pRow->GetManager() : nullptr;
    if (user && user->userId != 0 && rowManager) {
        // The receiver must read lParam by command name: a user id for the three user commands,
        // the row pointer for "speak".
        const LPARAM lParam = userCommand ? LPARAM(user->userId) : reinterpret_cast<LPARAM>(m_pRow);
        rowManager->SendNotify(m_pRow, name, 0, lParam, true);
    }
    // Posted, so the window and its paint manager are not destroyed while this click is still
    // being handled.
    PostMessage(WM_CLOSE);
}

void CRoomListMenuWnd::OnFinalMessage(HWND hWnd)
{
    // The handle comparison keeps a row that already holds another menu from forgetting that one.
    if (m_pRow && m_pRow->menuWindow() == hWnd)
        m_pRow->forgetMenu();
    CWindowWnd::OnFinalMessage(hWnd);
    // The object must come from new, and nothing may touch it after this.
    delete this;
}

} // namespace tessaly

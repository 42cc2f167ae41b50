#pragma once
// The kit's shared names: its string, the notification and event records, the interfaces a
// window implements (notifications, message filter, builder callback) and the control flags.
#include "mfc/CString.h"
#include "win/Window.h"

#include <QRect>
#include <QString>

#include <vector>

namespace DuiLib {

class CControlUI;
class CPaintManagerUI;

class CDuiString : public CStringW
{
public:
    using CStringW::CStringW;
    CDuiString() = default;
    CDuiString(const CStringW &s) : CStringW(s) {}
    LPCTSTR GetData() const { return GetString(); }
};

using CDuiPtrArray = std::vector<void *>;

struct TNotifyUI
{
    CDuiString sType;
    CDuiString sVirtualWnd;
    CControlUI *pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse{0, 0};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// GetControlFlags bits.
constexpr UINT UIFLAG_TABSTOP = 0x00000001;
constexpr UINT UIFLAG_SETCURSOR = 0x00000002;

enum EventType {
    UIEVENT__FIRST = 1,
    UIEVENT__KEYBEGIN,
    UIEVENT_KEYDOWN,
    UIEVENT_KEYUP,
    UIEVENT_CHAR,
    UIEVENT_SYSKEY,
    UIEVENT__KEYEND,
    UIEVENT__MOUSEBEGIN,
    UIEVENT_MOUSEMOVE,
    UIEVENT_MOUSELEAVE,
    UIEVENT_MOUSEENTER,
    UIEVENT_MOUSEHOVER,
    UIEVENT_BUTTONDOWN,
    UIEVENT_BUTTONUP,
    UIEVENT_RBUTTONDOWN,
    UIEVENT_DBLCLICK,
    UIEVENT_CONTEXTMENU,
    UIEVENT_SCROLLWHEEL,
    UIEVENT__MOUSEEND,
    UIEVENT_KILLFOCUS,
    UIEVENT_SETFOCUS,
    UIEVENT_WINDOWSIZE,
    UIEVENT_SETCURSOR,
    UIEVENT_TIMER,
    UIEVENT_NOTIFY,
    UIEVENT_COMMAND,
    UIEVENT__LAST,
};

struct TEventUI
{
    int Type = 0;
    CControlUI *pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse{0, 0};
    TCHAR chKey = 0;
    WORD wKeyState = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class INotifyUI
{
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI &msg) = 0;
};

class IMessageFilterUI
{
public:
    virtual ~IMessageFilterUI() = default;
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) = 0;
};

class IDialogBuilderCallback
{
public:
    virtual ~IDialogBuilderCallback() = default;
    virtual CControlUI *CreateControl(LPCTSTR pstrClass) = 0;
};

// Control state bits.
constexpr UINT UISTATE_FOCUSED = 0x01;
constexpr UINT UISTATE_SELECTED = 0x02;
constexpr UINT UISTATE_DISABLED = 0x04;
constexpr UINT UISTATE_HOT = 0x08;
constexpr UINT UISTATE_PUSHED = 0x10;
constexpr UINT UISTATE_CAPTURED = 0x40;

// FindControl flags.
constexpr UINT UIFIND_ALL = 0x00000000;
constexpr UINT UIFIND_VISIBLE = 0x00000001;
constexpr UINT UIFIND_ENABLED = 0x00000002;
constexpr UINT UIFIND_HITTEST = 0x00000004;
constexpr UINT UIFIND_TOP_FIRST = 0x00000008;
constexpr UINT UIFIND_ME_FIRST = 0x80000000;

// DrawText flags.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_EDITCONTROL = 0x2000; // an edit control's line handling: the kit draws it as plain text
constexpr UINT DT_END_ELLIPSIS = 0x8000;

using FINDCONTROLPROC = CControlUI *(*)(CControlUI *, LPVOID);

// Kit helpers over text and rectangles.
QRect toQRect(const RECT &r);
RECT fromQRect(const QRect &r);
// "l,t,r,b" (or "x,y") into numbers; missing parts stay 0.
RECT parseRect(const QString &text);
SIZE parseSize(const QString &text);
// "#AARRGGBB", "AARRGGBB", "#RRGGBB" (opaque): ARGB; 0 for text that is no colour.
DWORD parseColor(const QString &text);
bool parseBool(const QString &text);

} // namespace DuiLib

#pragma once
// The paint manager of one kit window: its control tree, notifiers and message filters, option
// groups, fonts, default colours, control timers, caption and size box, and the resource folder
// with the images that drop-downs share. It turns the window's messages into control events and
// paints the tree. Notifications sent asynchronously leave in order after the current message. A
// control removed while a message is handled is freed after that message; the manager forgets it
// at once (focus, hover, capture, timers, names, groups, queued notifications).
#include "duilib/UIBase.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>

struct QorGdiObject; // a GDI font handle (HFONT)

namespace DuiLib {

struct TFontInfo
{
    QFont font;
    CDuiString sFontName;
    int iSize = 12;
    bool bBold = false;
    bool bUnderline = false;
    bool bItalic = false;
};

class CPaintManagerUI
{
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI &) = delete;
    CPaintManagerUI &operator=(const CPaintManagerUI &) = delete;

    void Init(HWND hWnd);
    HWND GetPaintWindow() const { return m_hWndPaint; }
    bool AttachDialog(CControlUI *root);
    // Gives a control and its tree this manager, initialises every one of them that has a parent
    // (children first; CControlUI::Init) and registers their names.
    bool InitControls(CControlUI *control, CControlUI *parent = nullptr);
    CControlUI *GetRoot() const { return m_pRoot; }

    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();
    // The skin root: image and skin paths never leave it (see resolveResource).
    static void SetResourcePath(LPCTSTR path);
    static CDuiString GetResourcePath();
    // The absolute file for a skin-relative name ("Skin\\a.png", "skin/a.png": one folder; parts
    // matched without letter case); empty when it does not exist or would leave the resource
    // folder or the named data folders.
    static QString resolveResource(const QString &name);
    // Another folder from which absolute image paths may be read (a data folder of the program).
    static void AddDataFolder(const QString &folder);
    // The colour adjustment of controls that ask for it ("colorhsl"): hue 0..360 (180 none),
    // saturation and lightness 0..200 per cent (100 none); GetHSL answers whether it is on.
    static void SetHSL(bool useHSL, short H, short S, short L);
    static bool GetHSL(short *H, short *S, short *L);
    // The thread's message loop (the kit's one): until WM_QUIT.
    static void MessageLoop();

    SIZE GetInitSize() const { return m_szInitWindowSize; }
    void SetInitSize(int cx, int cy);
    RECT GetCaptionRect() const { return m_rcCaption; }
    void SetCaptionRect(RECT rc) { m_rcCaption = rc; }
    RECT GetSizeBox() const { return m_rcSizeBox; }
    void SetSizeBox(RECT rc) { m_rcSizeBox = rc; }
    SIZE GetRoundCorner() const { return m_szRoundCorner; }
    void SetRoundCorner(int cx, int cy) { m_szRoundCorner = SIZE{cx, cy}; }
    SIZE GetMinInfo() const { return m_szMinWindow; }
    void SetMinInfo(int cx, int cy) { m_szMinWindow = SIZE{cx, cy}; }

    // A pop-up's manager takes the fonts, images, default attribute lists and default text colours
    // of its owner's manager (DuiLib's shared resources); nothing is copied, and the link ends
    // by itself when the owner's manager goes. Null ends it.
    void UseParentResource(CPaintManagerUI *parent);
    CPaintManagerUI *GetParentResource() const;

    // Fonts by index; -1 the default.
    int AddFont(LPCTSTR name, int size, bool bold, bool underline, bool italic);
    // The index of the font of that face, size and styles in the table this manager draws with
    // (its owner's while it shares the owner's resources); added to that table when it has none.
    int GetFontIndex(LPCTSTR name, int size, bool bold, bool underline, bool italic);
    void SetDefaultFont(LPCTSTR name, int size, bool bold, bool underline, bool italic);
    const TFontInfo &GetFontInfo(int index) const;
    QFont GetFont(int index) const { return GetFontInfo(index).font; }
    // A GDI handle of that font, for windows that take a font by message (WM_SETFONT); the
    // manager keeps it until it is destroyed.
    QorGdiObject *GetFontHandle(int index) const;
    DWORD GetDefaultFontColor() const;
    void SetDefaultFontColor(DWORD color) { m_dwDefaultFontColor = color; }
    DWORD GetDefaultDisabledColor() const;
    DWORD GetDefaultLinkFontColor() const;
    void SetDefaultLinkFontColor(DWORD color) { m_dwDefaultLinkFontColor = color; }
    // The colour of a link under the mouse; 0 (the default): the link colour.
    DWORD GetDefaultLinkHoverFontColor() const;
    void SetDefaultLinkHoverFontColor(DWORD color) { m_dwDefaultLinkHoverFontColor = color; }
    // Default attribute lists per control class ("Button").
    void AddDefaultAttributeList(LPCTSTR controlName, LPCTSTR attributes);
    LPCTSTR GetDefaultAttributeList(LPCTSTR controlName) const;

    // The window's skin folder inside the resource folder ("Skin\\"): images are looked up there
    // first, then in the resource folder.
    void SetSkinFolder(const QString &folder) { m_skinFolder = folder; }
    // A loaded image (shared by every manager), null when it cannot be read.
    const QImage *GetImage(const QString &file);

    bool AddNotifier(INotifyUI *notifier);
    bool RemoveNotifier(INotifyUI *notifier);
    bool AddMessageFilter(IMessageFilterUI *filter);
    bool RemoveMessageFilter(IMessageFilterUI *filter);
    void SendNotify(TNotifyUI &msg, bool async = false);
    void SendNotify(CControlUI *control, LPCTSTR type, WPARAM wParam = 0, LPARAM lParam = 0, bool async = false);

    CControlUI *FindControl(POINT pt) const;
    CControlUI *FindControl(LPCTSTR name) const;
    CControlUI *FindSubControlByPoint(CControlUI *parent, POINT pt) const;
    CControlUI *FindSubControlByName(CControlUI *parent, LPCTSTR name) const;

    CControlUI *GetFocus() const { return m_pFocus; }
    void SetFocus(CControlUI *control);
    void SetCapture();
    void ReleaseCapture();
    bool IsCaptured() const { return m_bMouseCapture; }

    bool SetTimer(CControlUI *control, UINT timerId, UINT elapseMs);
    bool KillTimer(CControlUI *control, UINT timerId);
    void KillTimer(CControlUI *control);

    bool AddOptionGroup(LPCTSTR groupName, CControlUI *control);
    const std::vector<CControlUI *> *GetOptionGroup(LPCTSTR groupName) const;
    void RemoveOptionGroup(LPCTSTR groupName, CControlUI *control);

    // Called by a control's name change and by the tree's additions.
    void NameChanged(CControlUI *control, const CDuiString &oldName);
    // Forgets a control leaving the tree (and its children); the control is not freed here.
    void ReapObjects(CControlUI *control);
    // Frees the control after the current message (at once outside one).
    void AddDelayedCleanup(CControlUI *control);

    void Invalidate(const RECT &rc);
    void NeedUpdate() { m_bUpdateNeeded = true; }
    // Lays the tree out over the client area (the first layout queues "windowinit").
    void Layout();

    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT &lRes);
    bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT &lRes);

private:
    static CControlUI *findByName(CControlUI *control, LPVOID data);
    void registerNames(CControlUI *control);
    void flushAsyncNotifications();
    void flushCleanup();
    void dispatchMouse(int type, WPARAM wParam, LPARAM lParam);

    HWND m_hWndPaint = 0;
    QString m_skinFolder;
    CControlUI *m_pRoot = nullptr;
    CControlUI *m_pFocus = nullptr;
    CControlUI *m_pEventHover = nullptr;
    CControlUI *m_pEventClick = nullptr;
    bool m_bMouseCapture = false;
    bool m_bMouseTracking = false;
    bool m_bFirstLayout = true;
    bool m_bUpdateNeeded = true;
    int m_messageDepth = 0;
    SIZE m_szInitWindowSize{0, 0};
    SIZE m_szMinWindow{0, 0};
    SIZE m_szRoundCorner{0, 0};
    RECT m_rcCaption;
    RECT m_rcSizeBox;
    DWORD m_dwDefaultFontColor = 0xFF000000;
    DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
    DWORD m_dwDefaultLinkFontColor = 0xFF0000FF;
    DWORD m_dwDefaultLinkHoverFontColor = 0;
    TFontInfo m_defaultFont;
    std::vector<TFontInfo> m_fonts;
    mutable std::map<int, QorGdiObject *> m_fontHandles;
    mutable std::vector<QorGdiObject *> m_retiredFontHandles; // the default's former handles, maybe still set in a window
    QHash<QString, CDuiString> m_defaultAttributes;
    std::vector<INotifyUI *> m_notifiers;
    std::vector<IMessageFilterUI *> m_filters;
    QList<TNotifyUI> m_asyncNotify;
    bool m_flushQueued = false;
    std::vector<CControlUI *> m_delayedCleanup;
    QHash<QString, CControlUI *> m_names;
    std::map<QString, std::vector<CControlUI *>> m_optionGroups;
    struct Timer
    {
        CControlUI *control;
        UINT localId;
        UINT_PTR winId;
    };
    std::vector<Timer> m_timers;
    UINT_PTR m_nextTimerId = 0x1000;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // false once the manager went
    CPaintManagerUI *m_pParentResource = nullptr;
    std::weak_ptr<bool> m_parentAlive;
};

} // namespace DuiLib

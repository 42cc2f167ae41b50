/*
 * Declares the two sides of an embedded browser: the objects a caller drives it with, and the
 * handlers through which it reports back. CreateBrowserSync ties a CefClient to a new browser; the
 * browser leads to its host and main frame, and both lead back to it. Events go the other way, to
 * the handler objects that the client's getters return. Messages to and from the page's script
 * side travel as CefProcessMessage, sent through a frame and received by the client.
 */
#pragma once
// Browsers, their frames and hosts, and the client whose handlers receive a browser's events.
// All events arrive on the Qt main thread. Only the main frame is reported: sub-frames load
// inside their page without events of their own.
#include "cef/CefBase.h"
#include "cef/CefValues.h"

#include <QPointer>
#include <vector>

class QWidget;
// Declared ahead because browser, host, frame and client name one another. The pure virtual
// methods need no complete type; the handlers with bodies that take these pointers by value stand
// below the definitions.
class CefBrowser;
class CefClient;
class CefFrame;

using CefWindowHandle = QWidget *;

struct CefRect
{
    int x = 0, y = 0, width = 0, height = 0;
};

// Describes where the browser is to appear. Call one of the two setters on a fresh object:
// SetAsWindowless leaves the bounds as they were, and SetAsChild does not switch the windowless
// flag off again.
struct CefWindowInfo
{
    // this-> is needed because the parameter hides the member of the same name.
    void SetAsChild(CefWindowHandle parent, const CefRect &bounds) { parent_window = parent; this->bounds = bounds; }
    void SetAsWindowless(CefWindowHandle parent) { parent_window = parent; windowless_rendering_enabled = true; }
    CefWindowHandle parent_window = nullptr;
    CefRect bounds;
    unsigned style = 0;
    bool windowless_rendering_enabled = false;
};

struct CefBrowserSettings
{
    int windowless_frame_rate = 30;
    // The default is opaque white.
    unsigned background_color = 0xFFFFFFFF; // ARGB; 0 is transparent
};

// Carries no settings: it is only an object that can be held and passed on.
class CefRequestContext : public CefBaseRefCounted
{
    IMPLEMENT_REFCOUNTING(CefRequestContext);
};

// A named message with a list of arguments. The list is made together with the message, and
// GetArgumentList hands out that same list and not a copy, so a sender fills it through the
// returned pointer before sending.
class CefProcessMessage : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefProcessMessage> Create(const CefString &name);
    CefString GetName() const { return name_; }
    CefRefPtr<CefListValue> GetArgumentList() const { return args_; }

private:
    CefString name_;
    CefRefPtr<CefListValue> args_ = CefListValue::Create();
    IMPLEMENT_REFCOUNTING(CefProcessMessage);
};

enum cef_mouse_button_type_t { MBT_LEFT, MBT_MIDDLE, MBT_RIGHT };
// Single bits that are combined in CefMouseEvent::modifiers: left is 16, middle 32 and right 64,
// so left and right held together are 80.
enum cef_event_flags_t { EVENTFLAG_NONE = 0, EVENTFLAG_LEFT_MOUSE_BUTTON = 1 << 4,
                         EVENTFLAG_MIDDLE_MOUSE_BUTTON = 1 << 5, EVENTFLAG_RIGHT_MOUSE_BUTTON = 1 << 6 };
struct CefMouseEvent
{
    int x = 0, y = 0;
    uint32_t modifiers = 0;
};

enum cef_pdf_print_margin_type_t { PDF_PRINT_MARGIN_DEFAULT, PDF_PRINT_MARGIN_NONE };
struct CefPdfPrintSettings
{
    // An A4 page of 210 by 297 mm is 210000 by 297000.
    int page_width = 0;  // micrometres
    int page_height = 0; // micrometres
    cef_pdf_print_margin_type_t margin_type = PDF_PRINT_MARGIN_DEFAULT;
    bool header_footer_enabled = false;
    bool backgrounds_enabled = false;
};

// Receives the outcome of PrintToPDF, which itself returns nothing.
class CefPdfPrintCallback : public virtual CefBaseRefCounted
{
public:
    virtual void OnPdfPrintFinished(const CefString &path, bool ok) = 0;
};

class CefBrowserHost : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefBrowser> CreateBrowserSync(const CefWindowInfo &windowInfo, CefRefPtr<CefClient> client,
                                                   const CefString &url, const CefBrowserSettings &settings,
                                                   CefRefPtr<CefDictionaryValue> extra_info,
                                                   CefRefPtr<CefRequestContext> request_context);
    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    virtual CefRefPtr<CefClient> GetClient() = 0;
    // The widget that shows the page (windowed browsers), null for windowless ones.
    virtual CefWindowHandle GetWindowHandle() = 0;
    // Runs the page's unload handlers, then asks DoClose; true when the browser may close now.
    virtual bool TryCloseBrowser() = 0;
    virtual void CloseBrowser(bool force_close) = 0;
    virtual void SetFocus(bool focus) = 0;
    virtual void WasResized() = 0;
    virtual void SetAutoResizeEnabled(bool enabled, const CefRect &min_size, const CefRect &max_size) = 0;
    // One call is either a press or a release, told apart by mouseUp, so a full click takes two
    // calls.
    virtual void SendMouseClickEvent(const CefMouseEvent &event, cef_mouse_button_type_t type, bool mouseUp,
                                     int clickCount) = 0;
    virtual void SendMouseMoveEvent(const CefMouseEvent &event, bool mouseLeave) = 0;
    virtual void SendMouseWheelEvent(const CefMouseEvent &event, int deltaX, int deltaY) = 0;
    // The file is not to be expected when this returns; path and success come through the
    // callback.
    virtual void PrintToPDF(const CefString &path, const CefPdfPrintSettings &settings,
                            CefRefPtr<CefPdfPrintCallback> callback) = 0;
};

class CefFrame : public CefBaseRefCounted
{
public:
    virtual bool IsMain() = 0;
    virtual CefString GetURL() = 0;
    virtual void LoadURL(const CefString &url) = 0;
    virtual void ExecuteJavaScript(const CefString &code, const CefString &script_url, int start_line) = 0;
    // To the render side of the page (PID_RENDERER); dropped while the page has no bridge.
    virtual void SendProcessMessage(cef_process_id_t target, CefRefPtr<CefProcessMessage> message) = 0;
    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
};

class CefBrowser : public CefBaseRefCounted
{
public:
    virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
    virtual int GetIdentifier() = 0;
    virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
    virtual bool IsLoading() = 0;
    virtual void Reload() = 0;
    virtual void StopLoad() = 0;
    virtual bool IsSame(CefRefPtr<CefBrowser> that) = 0;
};

enum cef_window_open_disposition_t { WOD_UNKNOWN, WOD_CURRENT_TAB, WOD_SINGLETON_TAB, WOD_NEW_FOREGROUND_TAB,
                                     WOD_NEW_BACKGROUND_TAB, WOD_NEW_POPUP, WOD_NEW_WINDOW };

// The handlers inherit the counting base virtually. One class can then be the client and several
// handlers at once, with a single base and a single IMPLEMENT_REFCOUNTING, and return itself from
// the client's getters. The methods have default bodies, so a handler overrides just the events it
// needs.
class CefLifeSpanHandler : public virtual CefBaseRefCounted
{
public:
    // An override has to repeat these parameter types exactly, or it becomes a separate method
    // that the browser does not call; marking it override lets the compiler check.
    virtual bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString &target_url,
                               cef_window_open_disposition_t) { return false; }
    virtual void OnAfterCreated(CefRefPtr<CefBrowser>) {}
    virtual bool DoClose(CefRefPtr<CefBrowser>) { return false; }
    virtual void OnBeforeClose(CefRefPtr<CefBrowser>) {}
};

class CefDisplayHandler : public virtual CefBaseRefCounted
{
public:
    virtual void OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString &) {}
    virtual void OnTitleChange(CefRefPtr<CefBrowser>, const CefString &) {}
    virtual bool OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t, const CefString &, const CefString &,
                                  int) { return false; }
    virtual bool OnAutoResize(CefRefPtr<CefBrowser>, const CefRect &) { return false; }
    virtual void OnLoadingProgressChange(CefRefPtr<CefBrowser>, double) {}
};

class CefLoadHandler : public virtual CefBaseRefCounted
{
public:
    virtual void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int transition_type) {}
    // An HTTP error status fails the load instead (OnLoadError), so a finished load has 200.
    virtual void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int httpStatusCode) {}
    virtual void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_errorcode_t, const CefString &errorText,
                             const CefString &failedUrl) {}
};

class CefRequestHandler : public virtual CefBaseRefCounted
{
public:
    // False cancels the request with the invalid certificate.
    virtual bool OnCertificateError(CefRefPtr<CefBrowser>, cef_errorcode_t, const CefString &request_url)
    {
        // A client that does not override this refuses every page whose certificate is invalid.
        return false;
    }
};

class CefFocusHandler : public virtual CefBaseRefCounted
{
public:
    virtual void OnGotFocus(CefRefPtr<CefBrowser>) {}
};

// Bits that may be set together: a selection inside an editable field is 16 + 32 = 48. Test them
// with & and not with ==.
enum cef_context_menu_type_flags_t { CM_TYPEFLAG_NONE = 0, CM_TYPEFLAG_PAGE = 1, CM_TYPEFLAG_FRAME = 2,
                                     CM_TYPEFLAG_LINK = 4, CM_TYPEFLAG_MEDIA = 8, CM_TYPEFLAG_SELECTION = 16,
                                     CM_TYPEFLAG_EDITABLE = 32 };
class CefContextMenuParams : public CefBaseRefCounted
{
public:
    explicit CefContextMenuParams(int flags) : flags_(flags) {}
    int GetTypeFlags() const { return flags_; }

private:
    int flags_;
    IMPLEMENT_REFCOUNTING(CefContextMenuParams);
};

// Stands for the menu by the number of its entries alone; the entries themselves are not kept
// here.
class CefMenuModel : public CefBaseRefCounted
{
public:
    explicit CefMenuModel(size_t count) : count_(count) {}
    size_t GetCount() const { return count_; }
    // Sets the count to 0 and has no way to fail. The model is shared by pointer, so whoever
    // passed it to OnBeforeContextMenu sees the 0 afterwards and can tell that the handler emptied
    // the menu.
    bool Clear() { count_ = 0; return true; }

private:
    size_t count_;
    IMPLEMENT_REFCOUNTING(CefMenuModel);
};

class CefContextMenuHandler : public virtual CefBaseRefCounted
{
public:
    virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams>,
                                     CefRefPtr<CefMenuModel>) {}
};

// Holds nothing of what is dragged, so OnDragEnter can decide only by the browser and the mask.
class CefDragData : public CefBaseRefCounted
{
    IMPLEMENT_REFCOUNTING(CefDragData);
};
class CefDragHandler : public virtual CefBaseRefCounted
{
public:
    // True refuses the drag: nothing can be dropped.
    virtual bool OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData>, int mask) { return false; }
};

enum cef_paint_element_type_t { PET_VIEW, PET_POPUP };
// The values count from 0 up to CT_HELP, which is 5; CT_NOTALLOWED is set apart at 42, so the
// numbers cannot index a table without gaps.
enum cef_cursor_type_t { CT_POINTER, CT_CROSS, CT_HAND, CT_IBEAM, CT_WAIT, CT_HELP, CT_NOTALLOWED = 42 };
// Draws a windowless browser, which has no widget of its own. GetViewRect and OnPaint have no
// default and must be written. A frame of 400 x 300 pixels is 480000 bytes, at 4 bytes a pixel,
// and has to be copied if it is needed after OnPaint returns.
class CefRenderHandler : public virtual CefBaseRefCounted
{
public:
    // The answer is written into rect, which is passed by reference.
    virtual void GetViewRect(CefRefPtr<CefBrowser>, CefRect &rect) = 0;
    // buffer: width x height pixels, 32-bit ARGB (premultiplied), valid during the call.
    virtual void OnPaint(CefRefPtr<CefBrowser>, cef_paint_element_type_t, const std::vector<CefRect> &dirtyRects,
                         const void *buffer, int width, int height) = 0;
    virtual void OnCursorChange(CefRefPtr<CefBrowser>, cef_cursor_type_t) {}
};

// The one object a caller hands over to hear from its browser. A getter left at its default
// returns null, which means the client has no handler for that group of events, so callers must
// test the result before using it.
class CefClient : public virtual CefBaseRefCounted
{
public:
    virtual CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() { return nullptr; }
    virtual CefRefPtr<CefDisplayHandler> GetDisplayHandler() { return nullptr; }
    virtual CefRefPtr<CefDragHandler> GetDragHandler() { return nullptr; }
    virtual CefRefPtr<CefFocusHandler> GetFocusHandler() { return nullptr; }
    virtual CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() { return nullptr; }
    virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
    virtual CefRefPtr<CefRenderHandler> GetRenderHandler() { return nullptr; }
    virtual CefRefPtr<CefRequestHandler> GetRequestHandler() { return nullptr; }
    // Messages of the render side (PID_RENDERER); true when the client handled the message.
    virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_process_id_t,
                                          CefRefPtr<CefProcessMessage>) { return false; }
};

// base64 of the bytes; percent-encoding of a text (blanks as %20 unless usePlus).
CefString cef_base64encode(const void *data, size_t size);
// With usePlus the text "a b" becomes "a+b", otherwise "a%20b". Plus signs suit form data and
// query strings; in a path a plus stands for itself.
CefString cef_uriencode(const CefString &text, bool usePlus);

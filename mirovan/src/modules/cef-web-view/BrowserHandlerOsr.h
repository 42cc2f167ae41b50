#pragma once
// The event sink of an off-screen view's browser: the windowed handler plus the render
// callbacks that paint frames into the view and set its cursor.
#include "modules/cef-web-view/BrowserHandler.h"

class BrowserHandlerOsr : public BrowserHandler, public CefRenderHandler
{
public:
    explicit BrowserHandlerOsr(CefWebView *view);
    ~BrowserHandlerOsr() override;

    CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
    bool DoClose(CefRefPtr<CefBrowser> browser) override;
    void OnGotFocus(CefRefPtr<CefBrowser>) override {}
    void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect &rect) override;
    void OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type, const std::vector<CefRect> &dirtyRects,
                 const void *buffer, int width, int height) override;
    void OnCursorChange(CefRefPtr<CefBrowser> browser, cef_cursor_type_t type) override;

    IMPLEMENT_REFCOUNTING(BrowserHandlerOsr);
};

#pragma once
// What the generic web window and the workbench share: a frameless window with a browser view
// and its bridge ("webAdapter"), edge resizing, the title bar's window actions, and the page's
// close and resize requests. Only http and https addresses with a host are loaded.
#include <QFrame>

class CefWebAdapter;
class CefWebView;
class DragEdgeBase;
class WebWindowDragBar;

class CefWebWindow : public QFrame
{
    Q_OBJECT
public:
    explicit CefWebWindow(QWidget *parent);

    CefWebView *webView() const { return webView_; }
    CefWebAdapter *webAdapter() const { return webAdapter_; }
    DragEdgeBase *edgeResizer() const { return edgeResizer_; }

    // The address to open for a requested one: "lang=en&" appended in English.
    static QString localizedAddress(const QString &address);
    // Page requests reach the windows unchecked; a local file or a script address would open
    // with the page bridge attached, so only http and https addresses with a host are loaded.
    static bool isWebAddress(const QString &address);

public slots:
    void CloseWindow();
    void resizeWindow(int width, int height);
    virtual void slot_maxClicked();
    virtual void slot_minClicked();
    virtual void slot_resetClicked();
    void slot_refreshClicked();

protected:
    // Creates the view and its adapter as children; the subclass lays them out.
    void createWebView(QWidget *viewParent);
    void connectTitleBar(WebWindowDragBar *bar);
    void createEdgeResizer();
    void paintEvent(QPaintEvent *event) override;

    CefWebView *webView_ = nullptr;
    CefWebAdapter *webAdapter_ = nullptr;
    DragEdgeBase *edgeResizer_ = nullptr;
};

#pragma once
// A frameless window that shows one web page in a browser view under a drag bar, with the
// client page bridge (or a subclass's own) behind it; a failed page retries on the next line of
// its host key, and leaving the class closes it.
#include "model/LeaveFrom.h"
#include "view/common/FrameBase.h"
#include "view/common/NinePatchBackground.h"

#include <QRect>

class CefApiAdapter;
class CefWebView;
class ClassEntry;

class CefWebViewFrame : public FrameBase
{
    Q_OBJECT
public:
    CefWebViewFrame(QWidget *parent, bool flag, bool offscreen);
    ~CefWebViewFrame() override;

    void openUrl(const QString &url, const QString &hostKey);
    CefWebView *webView() const { return m_view; }
    CefApiAdapter *adapter() const { return m_adapter; }
    QString url() const { return m_url; }
    int reloadCount() const { return m_reloadCount; }

protected:
    virtual void setup();
    virtual void initViewResetWebadapter() {}
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

protected slots:
    void windowCloseRequested();
    void geometryChangeRequested(QRect geom);
    void loadFinished(bool result);
    void reload();
    void userHelpContents(QString helpJson);
    void onClickButtonClicked(bool checked);
    void slot_onLeaveRoom(const ClassEntry *entry, eLeaveFrom reason);
    void onRequestCenterWindow(QString type);

protected:
    void closeDelayed();

    CefWebView *m_view = nullptr;
    CefApiAdapter *m_adapter = nullptr;
    QString m_url;
    QString m_hostKey;
    int m_reloadCount = 0;
    NinePatchBackground m_background;
    bool m_flag;
};

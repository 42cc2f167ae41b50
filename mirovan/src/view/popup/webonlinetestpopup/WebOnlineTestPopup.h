#pragma once
// The strip window of the large-class online test: one page in a browser view with its own
// online-test bridge, replaced by a new view when the page asks for another address.
#include "view/common/FrameBase.h"

#include <QPointer>

class CefWebOnlineTestAdapter;
class CefWebView;
class QVBoxLayout;
class WebOnlineTest;

class WebOnlineTestPopup : public FrameBase
{
    Q_OBJECT
public:
    WebOnlineTestPopup(WebOnlineTest *onlineTest, QWidget *parent);

    void loadUrl(const QString &url);
    // Shows the popup with the view at its full size, unless the main window is minimised.
    void show();

    CefWebView *webView() const { return m_view; }
    QString url() const { return m_url; }

public slots:
    void closePopup();

signals:
    void signal_close();

protected slots:
    void windowCloseRequested();
    void geometryChangeRequested(QRect geom);
    void reload();
    void onLoadNewPage(QString url);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildView();

    QString m_url;
    QPointer<CefWebView> m_view;
    QPointer<CefWebOnlineTestAdapter> m_bridge;
    QVBoxLayout *m_layout = nullptr;
    QPointer<WebOnlineTest> m_onlineTest;
};

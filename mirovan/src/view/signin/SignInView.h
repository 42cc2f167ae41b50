#pragma once
// The teacher's sign-in window: the roll-call page (setting "largeClassSignIn") in an
// off-screen browser view under a drag header. The page asks for the roll-call parameters and
// starts and finishes a sign-in, which the window announces to the class ("signIn",
// "signOut"). Dragging keeps the window inside its anchor; closing waits for the browser view.
#include "modules/cef-web-adapter/CefSignInWebAdapter.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include "view/headview/dragHeadbarSignIn.h"
#include "view/common/FrameBase.h"
#include "view/common/NinePatchBackground.h"

#include <QPointer>


class SignInView : public FrameBase
{
    Q_OBJECT
public:
    explicit SignInView(QWidget *parent);
    ~SignInView() override;

    void init(int width, int height);
    void openUrl(const QString &url);
    // The widget the window is centred on and kept inside; the parent when none is set.
    void setAnchorWidget(QWidget *anchor) { m_anchor = anchor; }
    int duration() const;
    // The page address for a UI language: "largeClassSignIn" with language, duration and "new".
    QString pageUrl(const QString &language) const;

    CefWebViewOsr *webView() const { return m_webView; }
    CefSignInWebAdapter *bridge() const { return m_bridge; }
    dragHeadbarSignIn *header() const { return m_header; }
    QString url() const { return m_url; }
    QString key() const { return m_key; }

public slots:
    void slot_onMove(QPoint p);
    void slot_onClose();
    void slot_startSignIn(int duration);
    void slot_startSignOut();
    void signal_closeSignIn();
    void slot_retry();
    void slot_setCloseBtnVisible(bool isShow);
    void geometryChangeRequested(QSize size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *anchor() const;
    void centreOnAnchor();

    QPointer<CefWebViewOsr> m_webView;
    QPointer<CefSignInWebAdapter> m_bridge;
    QPointer<dragHeadbarSignIn> m_header;
    QPointer<QWidget> m_anchor;
    NinePatchBackground m_background;
    QString m_url;
    QString m_key;
};

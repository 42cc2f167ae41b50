#pragma once
// The window of the online-test and red-packet pages: frameless, shown modal over the class,
// with a drag bar, a native close button for a page that does not answer, a 5-second response
// watchdog, four automatic reloads of a failed page, and the test scripts
// ("window.globalStartTest", "window.globalStopTest") kept until the page is ready. Every view
// it builds gets its own online-test bridge. Escape and the window manager do not close it.
#include "view/common/FrameBase.h"
#include "view/common/NinePatchBackground.h"

#include <QPointer>
#include <QStringList>

class CefWebOnlineTestAdapter;
class CefWebView;
class OnlineTestDialogDragBar;
class QFrame;
class QVBoxLayout;
class WebOnlineTest;

class WebOnlineTestDialog : public FrameBase
{
    Q_OBJECT
public:
    static constexpr int kMaxLoadRetries = 4;

    WebOnlineTestDialog(WebOnlineTest *onlineTest, QWidget *parent, bool translucent);
    ~WebOnlineTestDialog() override;

    void loadUrl(const QString &url);
    void showCentered();
    void onStartTest(int testId, const QString &args);
    void onStopTest(int testId, const QString &args);
    void showNativeCloseBtn(bool show);
    // The board closes the dialog itself: no "closedialog" goes out.
    void setSilentClose(bool silent) { m_silentClose = silent; }
    bool isSilentClose() const { return m_silentClose; }

    CefWebView *webView() const { return m_view; }
    CefWebOnlineTestAdapter *bridge() const { return m_bridge; }
    QString url() const { return m_url; }
    int loadRetries() const { return m_loadRetries; }
    bool isPageReady() const { return m_pageReady; }
    QStringList pendingScripts() const { return m_pendingScripts; }
    QString centerMode() const { return m_centerMode; }
    bool isClosingDialog() const { return m_closing; }
    OnlineTestDialogDragBar *dragBar() const { return m_dragBar; }

    // The teacher's quiz page of the tool case; every value percent-encoded, so no class or user
    // value can add or change query items.
    static QString teacherTestUrl(const QString &base, int classType, const QString &language,
                                  const QString &classUniqueId, const QString &teacherId, int onlineCount);
    // The teacher's test page for a test started on another teacher client; every value
    // percent-encoded, so a right answer cannot add or change query items.
    static QString teacherTestFromAppUrl(const QString &base, int classType, const QString &language,
                                         const QString &classUniqueId, const QString &teacherId, int onlineCount,
                                         const QString &questionType, const QString &rightAnswer);
    // A student's answer page at the address the teacher's "start" named.
    static QString studentAnswerUrl(const QString &base, const QString &questionType, int classType,
                                    const QString &language, const QString &userId, const QString &userName,
                                    const QString &avatar);

    // A test script: %1 the page function, the arguments only as a JSON value.
    static QString testScript(const QString &function, const QString &notify, int testId, const QString &args);

public slots:
    void closePopup();

signals:
    void signal_closed();

protected slots:
    void onPageLoadFinished(bool ok);
    void onLoadedPage();
    void windowCloseRequested();
    void geometryChangeRequested(QRect geom);
    void reload();
    void onRequestCenterWindow(QString type);
    void showWindow(QString type);
    void onLoadNewPage(QString url);
    void onCloseButtonClicked(bool);
    void resizeWindow(int width, int height);

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildView();
    void dropView();
    void runOrQueue(const QString &script);
    void showDefaultSizeAndPos(int width, int height);
    void applyGeometry(QRect rect);
    void stopResponseTimer();
    void placeCloseButton();

    QString m_url;
    QPointer<CefWebView> m_view;
    QPointer<CefWebOnlineTestAdapter> m_bridge;
    QPointer<WebOnlineTest> m_onlineTest;
    QPointer<OnlineTestDialogDragBar> m_dragBar;
    NinePatchBackground m_background;
    QStringList m_pendingScripts;
    bool m_pageReady = false;
    bool m_loadSucceeded = false;
    int m_loadRetries = 0;
    int m_responseTimer = 0;
    QString m_centerMode = QStringLiteral("content");
    bool m_translucent = false;
    bool m_silentClose = false;
    bool m_closing = false;
    bool m_closed = false;
    QFrame *m_closeFrame = nullptr;
    QVBoxLayout *m_layout = nullptr;
};

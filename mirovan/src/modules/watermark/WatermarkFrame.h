#pragma once
// The moving watermark over the large class's student board and over lesson replays: a
// transparent child frame holding an off-screen browser view of the local watermark page,
// which draws the text tilted and faint and moves it to a random place at a fixed interval.
#include "modules/cef-web-adapter/CefWebAdapter.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include <QFrame>
#include <QPointer>
#include <QTimer>


class WatermarkFrame : public QFrame
{
    Q_OBJECT
public:
    explicit WatermarkFrame(QWidget *parent);
    ~WatermarkFrame() override;

    // An empty text hides the frame at once; otherwise the page loads with the text and the
    // interval 400 ms later and the frame shows below its siblings.
    void setWatermark(const QString &text, const int time);

    QString pageUrl() const { return m_pageUrl; }
    // The address last loaded into the view.
    QString loadedUrl() const { return m_loadedUrl; }
    CefWebViewOsr *webView() const { return m_webView; }

public slots:
    void slot_loadFailed();
    void slot_loadFinished();
    void slot_loadFinished(bool ok);
    void slot_reload();

protected:
    virtual void initUi();

private:
    void loadPending();

    QPointer<CefWebViewOsr> m_webView;
    QPointer<CefWebAdapter> m_webAdapter;
    QString m_pageUrl;
    QString m_loadedUrl;
    // The delayed load of the latest setWatermark call, restarted by each call.
    QTimer m_loadTimer;
    QString m_pendingText;
    int m_pendingTime = 0;
};

#pragma once
// The off-screen browser view: the browser paints into memory, the view draws its newest frame
// with transparency and forwards mouse input; keys and focus do not reach the page.
#include "modules/cef-web-view/CefWebView.h"

#include <QPixmap>

class CefWebViewOsr : public CefWebView
{
    Q_OBJECT
public:
    explicit CefWebViewOsr(QWidget *parent = nullptr);
    ~CefWebViewOsr() override;

    void createBrowser() override;
    void setBrowser(CefRefPtr<CefBrowser> browser) override;
    void setFrame(const QPixmap &frame) { m_frame = frame; }
    QPixmap frame() const { return m_frame; }

    // The modifier flags of a move (wheel: the left button alone gives none).
    static uint32_t moveModifiers(Qt::MouseButtons buttons, bool wheel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *) override {}
    void hideEvent(QHideEvent *) override {}
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void sendClick(QMouseEvent *event, bool up);
    QPixmap m_frame;
};

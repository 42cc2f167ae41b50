#pragma once
// The QR-code upload dialog: the QR page (setting "picQRCodeUrl") in a QtWebKit view; another
// device scans the code and uploads a picture, and the dialog closes when the room reports
// the upload for its provider ("im" the chat, "dablo" the whiteboard).
#include "adapter/webadapter/webkit/WebKitView.h"
#include "view/common/basedragview/BaseDragFrame.h"

#include <QPointer>
#include <memory>

class QRCodeWebadapter;

class QRCodeDisplayDialog : public BaseDragFrame
{
    Q_OBJECT
public:
    explicit QRCodeDisplayDialog(QWidget *parent);
    ~QRCodeDisplayDialog() override;

    void loadPage(QString provider);
    virtual void initViewResetWebadapter();

    QString provider() const { return m_provider; }
    QString pageUrl() const { return m_url; }
    WebKitView *webView() const { return m_webView; }
    QRCodeWebadapter *webAdapter() const { return m_adapter.get(); }

public slots:
    void slot_onUploadSuccess(QString provider);
    void slot_onWindowCloseRequested();
    void slot_onRequestCenterWindow(QString type);
    void reload();

protected:
    void initContent(QWidget *content) override;

private:
    QString m_provider;
    QPointer<WebKitView> m_webView;
    std::shared_ptr<QRCodeWebadapter> m_adapter;
    QString m_url;
};

#pragma once
// The QR-code page's bridge: hands the page the class and user information (Base64 of a JSON
// object, with the user's token) from which it makes the upload's QR code.
#include "adapter/webadapter/WebAdapter.h"

class QRCodeWebadapter : public WebAdapter
{
    Q_OBJECT
public:
    QRCodeWebadapter(WebKitView *view, const QString &name);

    void setProvider(const QString &provider) { m_provider = provider; }
    QString provider() const { return m_provider; }

public slots:
    QString requestCodeInfo();

private:
    QString m_provider;
};

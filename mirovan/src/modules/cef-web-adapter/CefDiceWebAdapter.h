#pragma once
// The bridge of the dice page: hands the rolled number to the page (kept until the page names
// its callback) and reports the page's animation state. The dice window shows its page only in
// the embedded browser, so this is the page's one bridge: no QtWebKit form of it is kept.
#include "modules/cef-web-adapter/CefWebAdapter.h"

class CefDiceWebAdapter : public CefWebAdapter
{
    Q_OBJECT
public:
    CefDiceWebAdapter(CefWebView *view, const QString &objectName);
    int cachedNumber() const { return m_cachedNumber; }

signals:
    void signal_userClick(bool restart);

public slots:
    JS_API void setCallback(QString callbackName);
    JS_API void userClick(QString state);
    void setDiceNumber(int number);

private:
    void notifyDiceNumberToPage(int number);
    QString m_callbackName;
    int m_cachedNumber = 0;
};

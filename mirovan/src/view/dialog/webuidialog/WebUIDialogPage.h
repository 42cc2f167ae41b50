#pragma once
// The web dialog's page: its alert, confirm and prompt boxes show nothing (confirm and prompt
// answer true).
#include <QWebPage>

class WebUIDialogPage : public QWebPage
{
    Q_OBJECT
public:
    using QWebPage::QWebPage;

protected:
    void javaScriptAlert(QWebFrame *, const QString &) override {}
    bool javaScriptConfirm(QWebFrame *, const QString &) override { return true; }
    bool javaScriptPrompt(QWebFrame *, const QString &, const QString &, QString *) override { return true; }
};

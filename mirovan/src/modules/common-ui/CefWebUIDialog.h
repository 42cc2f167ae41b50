#pragma once
// A dialog showing one web page in a browser view, with the page's native bridge. The browser
// view comes with the web views; until then the view is an empty widget that records the URL.
#include <QDialog>
#include <QString>

class CefWebUIDialog : public QDialog
{
    Q_OBJECT
public:
    // modal false: openUrl shows the dialog without running it modally; offscreen false: a
    // windowed browser view; the last flag is handed to the view.
    CefWebUIDialog(QWidget *parent, bool modal, bool offscreen, bool viewFlag);

    // Prepares the view and its bridge, loads the URL and shows the dialog, which deletes
    // itself when closed.
    void openUrl(const QString &url, const QString &title);

    QString loadedUrl() const { return m_url; }
    QWidget *webView() const { return m_webView; }
    QObject *webAdapter() const { return m_webAdapter; }

protected:
    // Called first when the view is prepared, before any page is loaded; a subclass may set
    // m_webAdapter here, which then replaces the default bridge.
    virtual void initViewResetWebadapter();

    QWidget *m_webView = nullptr;    // child of the dialog
    QObject *m_webAdapter = nullptr; // child of the view

private:
    void prepareView();

    bool m_modal;
    bool m_offscreen;
    bool m_viewFlag;
    QString m_url;
};

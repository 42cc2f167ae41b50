#pragma once
// A view's page: its frame, settings and network, and what the page asks of its window.
#include <QObject>
#include <QRect>
#include <QSize>

class QNetworkAccessManager;
class WebKitFrame;
class WebKitSettings;
class WebKitView;

class WebKitPage : public QObject
{
    Q_OBJECT
public:
    WebKitFrame *mainFrame() const;
    WebKitSettings *settings() const;
    // The page's network; without an engine a manager of the page's own, which no page uses.
    QNetworkAccessManager *networkAccessManager() const;
    void setNetworkAccessManager(QNetworkAccessManager *manager);
    void setViewportSize(const QSize &size) const;
    // A page of the client's own dialogs has no one to answer its alert, confirm or prompt:
    // alerts are dropped and the others are answered yes.
    void setAnswersJavaScriptDialogs(bool answers);

signals:
    void windowCloseRequested();
    void geometryChangeRequested(const QRect &geometry);

private:
    friend class WebKitView;
    explicit WebKitPage(WebKitView *view);
    WebKitView *view_;
    mutable QNetworkAccessManager *network_ = nullptr; // without an engine only
};

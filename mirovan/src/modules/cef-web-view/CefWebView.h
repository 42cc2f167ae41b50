#pragma once
// A browser view and the embedded browser's process-wide set-up. Until the browser layer is in
// place the view is a plain widget that records what it is asked to do (loads, reloads, clicks,
// scripts, close requests) and whose "browser" agrees to close as soon as it is asked, so that
// its owners run their real flows on it.
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QWidget>

class CefWebView : public QWidget
{
    Q_OBJECT
public:
    static void initialize();
    static void uninitialize();
    static bool isInitialized();

    explicit CefWebView(QWidget *parent = nullptr);

    // Keeps the adapter (a default one when null) and makes the browser.
    void setup(QObject *adapter);
    QObject *apiAdapter() const { return adapter_; }

    virtual void load(const QString &url);
    void reload();
    void clickPos(int x, int y);
    void executeJavaScript(const QString &script);
    // True once the view has been asked to close or the browser agreed to close.
    bool isCloseRequested() const { return closeRequested_; }

    // What the view was asked to do, in order.
    QStringList loadedUrls() const { return loads_; }
    int reloadCount() const { return reloads_; }
    QList<QPoint> clicks() const { return clicks_; }
    QStringList scripts() const { return scripts_; }

    // The page reports its title, as the browser would.
    void setPageTitle(const QString &title) { emit titleChanged(title); }

signals:
    // The owner's page load result, as the browser reports it.
    void loadFinished(bool result);
    void closeWindow();
    void titleChanged(const QString &title);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QObject *adapter_ = nullptr;
    bool hasBrowser_ = false;
    bool closeRequested_ = false;
    QStringList loads_;
    int reloads_ = 0;
    QList<QPoint> clicks_;
    QStringList scripts_;
};

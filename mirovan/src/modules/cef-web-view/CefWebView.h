#pragma once
// The embedded browser's process-wide set-up and its windowed view. Until the browser layer
// comes, initialisation only marks the browser manager as up, and a view keeps its bridge and
// records the addresses it was asked to load; its owner learns load results from loadFinished.
#include <QObject>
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

    // Keeps the bridge the page calls (the view owns it); a default one when null.
    void setup(QObject *adapter);
    QObject *apiAdapter() const { return adapter_; }
    virtual void load(const QString &url);
    QStringList loadedUrls() const { return loads_; }

signals:
    void loadFinished(bool result);

private:
    QObject *adapter_ = nullptr; // child of the view
    QStringList loads_;
};

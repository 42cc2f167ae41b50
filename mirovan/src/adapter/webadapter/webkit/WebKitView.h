#pragma once
// A widget that shows one web page through QtWebKit. QtWebKit and the libraries it brings are a
// module of their own (WebKitEngine), loaded when the first view is made: the client's start
// page is up before any of it is read from disk.
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitSettings.h"

#include <QUrl>
#include <QWidget>

#include <memory>

class WebKitViewBackend;

class WebKitView : public QWidget
{
    Q_OBJECT
public:
    explicit WebKitView(QWidget *parent = nullptr);
    ~WebKitView() override;

    void load(const QUrl &url);
    void reload();
    void stop();
    void setContent(const QByteArray &data, const QString &mimeType = QString(), const QUrl &baseUrl = QUrl());
    void setHtml(const QString &html, const QUrl &baseUrl = QUrl());
    QUrl url() const;
    WebKitPage *page() const { return page_; }
    WebKitSettings *settings() const { return settings_.get(); }
    // The engine's own view inside this one; null when the engine could not be loaded.
    QWidget *engineView() const;

signals:
    void loadStarted();
    void loadProgress(int progress);
    void loadFinished(bool ok);
    void urlChanged(const QUrl &url);

private:
    // The engine side, for the page and frame of this view; null without an engine.
    WebKitViewBackend *backend() const { return backend_.get(); }

    WebKitPage *page_;
    WebKitFrame *frame_;
    std::unique_ptr<WebKitSettings> settings_;
    std::unique_ptr<WebKitViewBackend> backend_;

    friend class WebKitFrame;
    friend class WebKitPage;
};

/*
 * Joins the page, frame and settings objects to an engine view, then forwards loading calls to it.
 * The constructor fixes the order: page and frame exist before the engine is asked for its side,
 * and settings get their backend afterwards. If there is no engine, the widget stays empty and
 * loads do nothing.
 */
#include "adapter/webadapter/webkit/WebKitView.h"

#include "adapter/webadapter/webkit/WebKitEngine.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitViewBackend.h"

#include <QVBoxLayout>

WebKitView::WebKitView(QWidget *parent)
    : QWidget(parent), page_(new WebKitPage(this)), frame_(new WebKitFrame(this)), settings_(new WebKitSettings)
{
    if (WebKitEngine *engine = WebKitEngine::instance())
        backend_ = engine->createView(this);
    // Borrowed pointer; null here makes this view's setters do nothing.
    settings_->backend_ = backend_.get();
    if (!backend_)
        return;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(backend_->widget());
    // Focus given to this widget goes to the engine's, which takes the keyboard input.
    setFocusProxy(backend_->widget());
}

// The engine's view goes first: its last signals still find the page and frame objects.
WebKitView::~WebKitView()
{
    // reset() clears the pointer before deleting, so frame or page calls made during teardown see
    // no backend and return defaults.
    backend_.reset();
}

void WebKitView::load(const QUrl &url)
{
    if (backend_)
        backend_->load(url);
}

void WebKitView::reload()
{
    if (backend_)
        backend_->reload();
}

void WebKitView::stop()
{
    if (backend_)
        backend_->stop();
}

void WebKitView::setContent(const QByteArray &data, const QString &mimeType, const QUrl &baseUrl)
{
    if (backend_)
        backend_->setContent(data, mimeType, baseUrl);
}

void WebKitView::setHtml(const QString &html, const QUrl &baseUrl)
{
    if (backend_)
        backend_->setHtml(html, baseUrl);
}

QUrl WebKitView::url() const
{
    return backend_ ? backend_->url() : QUrl();
}

QWidget *WebKitView::engineView() const
{
    return backend_ ? backend_->widget() : nullptr;
}

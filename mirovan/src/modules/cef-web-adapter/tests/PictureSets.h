#pragma once
// The document host's picture sets as the browser tests read them: each set with its address
// and kind, which picture the top of a page shows, and the display's colour at a widget.
#include "modules/cef-web-view/CefWebView.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"
#include "pages/DocumentHost.h"
#include "utils/utility/Utility.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>
#include <QWidget>

namespace picturesets {

using qortest::DocumentHost;

struct SetCase
{
    DocumentHost::Pictures set;
    const char *name;
    bool onImageHost;
    int syncType;
};

inline const SetCase kSets[] = {{DocumentHost::Pictures::Pdf, "pdf", false, DocType::PdfPage},
                         {DocumentHost::Pictures::Docqs, "docqs", true, DocType::ImageHostPage}};

inline QString urlOf(const DocumentHost &host, const SetCase &c)
{
    return c.onImageHost ? host.picturesUrl(c.set, DocumentHost::imageHostName()) : host.picturesUrl(c.set);
}

// Which page's picture the top of the page shows: its 1-based number, 0 for none.
inline int topPicture(CefWebView *view)
{
    const QVariant src = browsertest::evalValue(
        view, QStringLiteral("(function(){var e=document.elementFromPoint(innerWidth/2,40);"
                             "return e&&e.tagName==='IMG'?e.getAttribute('src'):'';})()"));
    const QString name = src.toString();
    return name.startsWith(QLatin1String("page")) ? name.mid(4, 1).toInt() : 0;
}

inline bool near(QRgb c, const QColor &expected)
{
    return qAbs(qRed(c) - expected.red()) < 40 && qAbs(qGreen(c) - expected.green()) < 40 &&
           qAbs(qBlue(c) - expected.blue()) < 40;
}

// The display's pixel at the centre of the widget (the browser paints beside Qt's backing store).
inline QRgb shownAt(QWidget *widget)
{
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return screen.pixel(centre);
}

inline QByteArray get(const QString &url)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
    qortest::waitUntil([&] { return reply->isFinished(); }, 20000);
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

inline CefWebView *viewIn(QWidget *area)
{
    const QList<CefWebView *> views = area->findChildren<CefWebView *>();
    return views.isEmpty() ? nullptr : views.last();
}

} // namespace picturesets

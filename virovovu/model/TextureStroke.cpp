#include "model/TextureStroke.h"

#include "interface/VirovovuLog.h"
#include "model/StrokeGeometry.h"
#include "view/IVirovovu.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {

const char LoadingPicture[] = ":/ico/images/ico_image_loading.png";
const char LoadErrorPicture[] = ":/ico/images/ico_image_loaderror.png";
// The URL a reply was requested for, so that a late reply for an earlier URL is not shown.
const char RequestedUrlProperty[] = "virovovuPictureUrl";

QString &cacheRootSetting()
{
    static QString root;
    return root;
}

// The file suffix a cache file gets: the URL path's suffix when it names an image type Qt writes.
// Not the URL's tail after its last dot: that may hold a path, a query or a host name, which would
// put folders into the file's name or a suffix no picture can be saved as.
QString imageSuffix(const QString &url)
{
    static const QStringList known{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("bmp")};
    const QString suffix = QFileInfo(QUrl(url).path()).suffix().toLower();
    return known.contains(suffix) ? QLatin1Char('.') + suffix : QString();
}

} // namespace

TextureStroke::TextureStroke(BrushDataPtr record, PageData *pageData)
    : Stroke(pageData)
{
    TextureStroke::setData(std::move(record));
}

TextureStroke::~TextureStroke()
{
    // Replies still running go with the manager once control is back in the event loop.
    if (m_network) {
        m_network->disconnect(this);
        m_network->setParent(nullptr);
        m_network->deleteLater();
    }
}

QString TextureStroke::cacheRoot()
{
    // Downloads are written to a writable location, never beside the installed program.
    const QString &root = cacheRootSetting();
    return root.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) : root;
}

void TextureStroke::setCacheRoot(const QString &root)
{
    cacheRootSetting() = root;
}

QString TextureStroke::cacheFolder()
{
    return cacheRoot() + QStringLiteral("/texturecache");
}

QString TextureStroke::cachePath(const QString &url)
{
    const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("%1/texturecache/%2%3").arg(cacheRoot(), QString::fromLatin1(digest), imageSuffix(url));
}

QSize TextureStroke::naturalSize(const QSize &pixels)
{
    int width = pixels.width();
    int height = pixels.height();
    if (width > NaturalSideLimit || height > NaturalSideLimit) {
        const float hr = float(height) / float(NaturalSideLimit);
        const float wr = float(width) / float(NaturalSideLimit);
        if (wr >= hr) {
            width = NaturalSideLimit;
            height = int(float(height) / wr);
        } else {
            height = NaturalSideLimit;
            width = int(float(width) / hr);
        }
    }
    return QSize(width, height);
}

void TextureStroke::cacheTexture(const QString &url, QImage *image)
{
    if (url.isEmpty() || !image || image->isNull())
        return;
    const QString path = cachePath(url);
    const QString suffix = QFileInfo(path).suffix();
    // A name without a suffix names no format: PNG keeps it cached, and reading goes by content.
    const QByteArray format = suffix.isEmpty() ? QByteArray("PNG") : suffix.toLatin1();
    // Written under a temporary name and renamed, so a reader never sees half a picture.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image->save(&file, format.constData()) || !file.commit())
        VLOG("cacheTexture failed:%s", VTEXT(url));
}

std::unique_ptr<QImage> TextureStroke::readCache(const QString &url)
{
    if (url.isEmpty())
        return nullptr;
    auto image = std::make_unique<QImage>();
    if (!image->load(cachePath(url)))
        return nullptr;
    return image;
}

std::unique_ptr<QImage> TextureStroke::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxPictureSide || size.height() > MaxPictureSide))
        return nullptr;
    auto image = std::make_unique<QImage>(reader.read());
    if (image->isNull() || image->width() > MaxPictureSide || image->height() > MaxPictureSide)
        return nullptr;
    return image;
}

void TextureStroke::loadPlaceholder(const char *resource)
{
    if (!m_picture)
        m_picture = std::make_unique<QImage>();
    m_picture->load(QString::fromLatin1(resource));
}

QRect TextureStroke::baseBox(int width, int height) const
{
    const Point &c = m_data->points().first();
    const int m = penMargin();
    return QRect(c.x - width / 2, c.y - height / 2, width, height).normalized().adjusted(-m, -m, m, m);
}

QRect TextureStroke::resizeFrame() const
{
    if (!m_data || m_data->points().isEmpty())
        return QRect();
    return baseBox(m_data->width(), m_data->height());
}

QSizeF TextureStroke::resizeExtent() const
{
    return m_data ? QSizeF(m_data->width(), m_data->height()) : QSizeF();
}

void TextureStroke::setShapeSize(int width, int height)
{
    m_shapeWidth = qint16(width);
    m_shapeHeight = qint16(height);
}

void TextureStroke::setData(BrushDataPtr record)
{
    m_data = std::move(record);
    if (!m_data)
        return;
    m_settled = true;
    QRect dirty = m_rect;
    const QString imageUrl = m_data->imageUrl();

    if (!m_data->uploaded()) {
        loadPlaceholder(LoadErrorPicture);
        setShapeSize(PlaceholderWidth, PlaceholderHeight);
        m_data->setWidth(PlaceholderWidth);
        m_data->setHeight(PlaceholderHeight);
    } else if (!m_picture && (imageUrl.isEmpty() || m_url.isEmpty())) {
        if (m_url.isEmpty() && !imageUrl.isEmpty()) {
            m_url = imageUrl;
            setShapeSize(m_data->width(), m_data->height());
            if (auto cached = readCache(m_url)) {
                m_picture = std::move(cached);
                loadedFromCache();
                return;
            }
            m_settled = false;
            startDownload(m_url);
        }
        m_url = imageUrl;
        m_picture = std::make_unique<QImage>();
        loadPlaceholder(LoadingPicture);
        setShapeSize(PlaceholderWidth, PlaceholderHeight);
    } else if (imageUrl != m_url) {
        m_url = imageUrl;
        setShapeSize(m_data->width(), m_data->height());
        if (auto cached = readCache(m_url)) {
            m_picture = std::move(cached);
            loadedFromCache();
            return;
        }
        m_settled = false;
        startDownload(m_url);
    }

    m_basePoints = m_data->points();
    m_restPoints = m_basePoints;
    if (!m_basePoints.isEmpty())
        m_baseRect = baseBox(m_shapeWidth, m_shapeHeight);
    dirty = dirty.united(m_baseRect);
    updateGeometry();
    dirty = dirty.united(m_rect);
    emit signal_strokeInRectNeedPaint(this, dirty);
}

void TextureStroke::startDownload(const QString &url)
{
    const QUrl target(url);
    const QString scheme = target.scheme().toLower();
    // Another member's record names the URL: only web addresses are fetched, never local files or
    // resources. Refused like a failed download, after setData has finished with this record.
    if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QMetaObject::invokeMethod(
            this, [this, url] { downloadFailed(url, QStringLiteral("not an http or https URL")); },
            Qt::QueuedConnection);
        return;
    }
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        connect(m_network, &QNetworkAccessManager::finished, this, &TextureStroke::replyFinished);
    }
    QNetworkReply *reply = m_network->get(QNetworkRequest(target));
    reply->setProperty(RequestedUrlProperty, url);
    // A peer's URL must not make the library hold an unbounded body in memory.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > MaxDownloadBytes || total > MaxDownloadBytes)
            reply->abort();
    });
}

void TextureStroke::replyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    const QString requested = reply->property(RequestedUrlProperty).toString();
    if (reply->error() != QNetworkReply::NoError) {
        const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
        downloadFailed(requested, QStringLiteral("%1 %2").arg(QString::fromLatin1(name ? name : "?"),
                                      reply->errorString()));
        return;
    }
    std::unique_ptr<QImage> picture = decode(reply->readAll());
    // A body that is no picture (or an oversized one) would show nothing at a size of 0 x 0: it is
    // shown as a failed download instead.
    if (!picture) {
        downloadFailed(requested, QStringLiteral("the reply is not a picture within %1 x %1")
                                      .arg(MaxPictureSide));
        return;
    }
    if (requested != m_url) {
        // A picture for a URL the stroke no longer shows: kept for later, not shown.
        cacheTexture(requested, picture.get());
        return;
    }

    QRect dirty = m_baseRect;
    m_picture = std::move(picture);
    if (m_data && !m_data->remote() && !m_settled) {
        const QSize natural = naturalSize(m_picture->size());
        setShapeSize(natural.width(), natural.height());
        if (!m_data->points().isEmpty())
            m_baseRect = baseBox(m_shapeWidth, m_shapeHeight);
        dirty = dirty.united(m_baseRect);
        emit signal_orignalRectChanged(m_baseRect);
    }
    cacheTexture(requested, m_picture.get());
    updateGeometry();
    dirty = dirty.united(m_rect);
    emit signal_strokeInRectNeedPaint(this, dirty);
}

void TextureStroke::downloadFailed(const QString &url, const QString &reason)
{
    // The reason carries the URL and the picture server's own text.
    qWarning().noquote() << "Texture reply failed " << loggedMessage(reason);
    if (url != m_url || !m_data)
        return;
    QRect dirty = m_baseRect;
    if (!m_settled) {
        setShapeSize(PlaceholderWidth, PlaceholderHeight);
        if (!m_data->points().isEmpty())
            m_baseRect = baseBox(PlaceholderWidth, PlaceholderHeight);
    }
    loadPlaceholder(LoadErrorPicture);
    updateGeometry();
    dirty = dirty.united(m_rect);
    emit signal_strokeInRectNeedPaint(this, dirty);
}

void TextureStroke::loadedFromCache()
{
    m_basePoints = m_data->points();
    m_restPoints = m_basePoints;
    const bool hasPoints = !m_basePoints.isEmpty();
    if (hasPoints)
        m_baseRect = baseBox(m_shapeWidth, m_shapeHeight);
    QRect dirty = m_baseRect;
    if (!m_data->remote()) {
        int width = m_data->width();
        int height = m_data->height();
        if (width < 1 || height < 1) {
            const QSize natural = naturalSize(m_picture ? m_picture->size() : QSize());
            width = natural.width();
            height = natural.height();
        }
        setShapeSize(width, height);
        m_data->setWidth(short(width));
        m_data->setHeight(short(height));
        if (hasPoints)
            m_baseRect = baseBox(width, height);
        dirty = dirty.united(m_baseRect);
        emit signal_orignalRectChanged(m_baseRect);
    }
    updateGeometry();
    dirty = dirty.united(m_rect);
    emit signal_strokeInRectNeedPaint(this, dirty);
}

void TextureStroke::updateGeometry()
{
    if (!m_data || m_data->points().isEmpty())
        return;
    const float s = scaleFactor();
    const Point &c = m_data->points().first();
    const int w = m_data->width();
    const int h = m_data->height();
    const Point corner = truncated(float(c.x) * s - float(w / 2) * s, float(c.y) * s - float(h / 2) * s);
    const Point size = truncated(float(w) * s, float(h) * s);
    m_viewPoints = {corner, size};
    const int m = penMargin();
    setBounds(QRect(QPoint(corner.x, corner.y), QSize(size.x, size.y)).normalized().adjusted(-m, -m, m - 1, m - 1));
}

void TextureStroke::draw(IVirovovu *view, int /*reserved*/, int layer)
{
    if (!isDrawable(view))
        return;
    m_view = view;
    if (m_picture)
        view->drawImage(m_rect, *m_picture, layer);
}

void TextureStroke::moveBy(int dx, int dy, bool finished)
{
    if (!m_pageData || !m_data)
        return;
    const QList<Point> moved = translatedPoints(m_restPoints, dx, dy);
    m_data->setPoints(moved);
    updateGeometry();
    if (finished)
        m_restPoints = moved;
}

void TextureStroke::resize(const ResizeParam &param)
{
    if (!m_data)
        return;
    // One factor for both sides keeps the aspect; a side of 0 has no factor of its own.
    const float sx = m_shapeWidth != 0 ? param.newWidth / float(m_shapeWidth) : 0.0f;
    const float sy = m_shapeHeight != 0 ? param.newHeight / float(m_shapeHeight) : 0.0f;
    float k = std::max(sx, sy);
    if (m_shapeWidth == 0 && m_shapeHeight == 0)
        k = 1.0f;
    const Point f = fixedPointFor(param.handle, m_baseRect, penMargin());
    QList<Point> points;
    points.reserve(m_basePoints.size());
    for (const Point &p : qAsConst(m_basePoints))
        points.append(truncated(float(p.x - f.x) * k + float(param.fixedPoint.x),
            float(p.y - f.y) * k + float(param.fixedPoint.y)));
    m_data->setPoints(points);
    m_data->setWidth(short(int(float(m_shapeWidth) * k)));
    m_data->setHeight(short(int(float(m_shapeHeight) * k)));
    updateGeometry();
    if (param.finished)
        m_restPoints = points;
}

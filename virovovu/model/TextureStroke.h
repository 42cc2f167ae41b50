#pragma once
// A picture on a page (pen type 8), kind 6: named by its record's URL and placed by its centre.
// The stroke looks the picture up in the disk cache, downloads it when it is missing (http and
// https only, size-limited), caches every download, and shows a loading or a load-error
// placeholder meanwhile. It tells the page what to repaint whenever its picture or size changes.
#include "model/Stroke.h"

#include <QImage>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

class TextureStroke : public Stroke
{
    Q_OBJECT
public:
    // Size of the placeholders, record units.
    static constexpr int PlaceholderWidth = 160;
    static constexpr int PlaceholderHeight = 90;
    // Longest side a picture placed by its author gets from its own pixels.
    static constexpr int NaturalSideLimit = 400;
    // Largest download and largest picture accepted from a URL.
    static constexpr qint64 MaxDownloadBytes = 32 * 1024 * 1024;
    static constexpr int MaxPictureSide = 8192;

    TextureStroke(BrushDataPtr record, PageData *pageData);
    ~TextureStroke() override;

    void moveBy(int dx, int dy, bool finished) override;
    bool hitTest(const Point &pos) const override { return m_rect.contains(QPoint(pos.x, pos.y)); }
    void resize(const ResizeParam &param) override;
    QRect boundingRect() const override { return m_rect; }
    void draw(IVirovovu *view, int reserved, int layer) override;
    QRect compoundStoke(BrushDataPtr, bool) override { return QRect(); }
    bool intersects(const QRect &area) const override { return m_rect.intersects(area); }
    void setData(BrushDataPtr record) override;
    void updateGeometry() override;
    int kind() const override { return 6; }
    bool containsPoint(const Point &pos) const override { return hitTest(pos); }
    void setView(IVirovovu *view) override { m_view = view; }
    QRect resizeFrame() const override;
    QSizeF resizeExtent() const override;

    // The picture shown (not a copy); null before the first record.
    QImage *image() const { return m_picture.get(); }
    const QString &url() const { return m_url; }

    // Folder of the picture cache: the cache root followed by "/texturecache".
    static QString cacheFolder();
    // The cache root: the user's cache location unless set (tests, other installations).
    static QString cacheRoot();
    static void setCacheRoot(const QString &root);
    // The cache file of a URL: the MD5 of its UTF-8 bytes, with the URL's image suffix when it
    // is one of a fixed list of image types.
    static QString cachePath(const QString &url);
    // Writes a picture into the cache, whole or not at all.
    void cacheTexture(const QString &url, QImage *image);

    // Size a downloaded picture takes: its own, the longest side limited to NaturalSideLimit.
    static QSize naturalSize(const QSize &pixels);

private slots:
    void replyFinished(QNetworkReply *reply);
    void loadedFromCache();

private:
    // Reads the cache file of a URL; null on a miss.
    static std::unique_ptr<QImage> readCache(const QString &url);
    // Decodes a downloaded picture within the size limit; null when it is not one.
    static std::unique_ptr<QImage> decode(const QByteArray &bytes);
    void loadPlaceholder(const char *resource);
    void startDownload(const QString &url);
    // The download of `url` failed (or was refused): the load-error picture, if it is still
    // the URL shown.
    void downloadFailed(const QString &url, const QString &reason);
    // The box of the given size around the record's centre, grown by the pen margin.
    QRect baseBox(int width, int height) const;
    void setShapeSize(int width, int height);

    std::unique_ptr<QImage> m_picture;
    QString m_url;
    QNetworkAccessManager *m_network = nullptr; // child of this stroke
    bool m_settled = false;
};

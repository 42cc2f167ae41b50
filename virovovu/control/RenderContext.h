#pragma once
// What the room keeps per drawing-area id: the area and page shown last (so that a static-stroke
// request asks for exactly that page), with a pen, a font, a view offset and a pixmap cache.
#include "data/DrawTypes.h"

#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QPixmap;

class RenderContext : public QObject
{
    Q_OBJECT
public:
    explicit RenderContext(const QString &areaId);
    ~RenderContext() override;

    const QString &areaId() const { return m_areaId; }

    const Pen &pen() const { return m_pen; }
    void setPen(const Pen &pen);
    const Font &font() const { return m_font; }
    void setFont(const Font &font);

    void setOffset(int x, int y);
    int offsetX() const { return m_offsetX; }
    int offsetY() const { return m_offsetY; }

    // Pixmaps to be blanked by the next clearPixmaps; borrowed, not owned.
    QList<QPixmap *> &pixmaps() { return m_pixmaps; }
    // Fills every pixmap of pixmaps() with white of alpha 1, then forgets them.
    void clearPixmaps();
    // Pixmaps owned by the context, deleted with it; a std::map because QMap cannot hold the
    // owning pointers.
    std::map<QString, std::unique_ptr<QPixmap>> &pixmapCache() { return m_pixmapCache; }

    const QString &shownAreaId() const { return m_shownAreaId; }
    void setShownAreaId(const QString &id) { m_shownAreaId = id; }
    int shownPageId() const { return m_shownPageId; }
    void setShownPageId(int id) { m_shownPageId = id; }

signals:
    void onPenChanged(Pen pen);
    void onFontChanged(Font font);
    void changEnable(bool enable);
    void signal_offsetChange(int x, int y);

private:
    QString m_areaId;
    Pen m_pen;
    Font m_font{15, QStringLiteral("Microsoft YaHei")};
    QString m_shownAreaId;
    int m_shownPageId = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    QList<QPixmap *> m_pixmaps;
    std::map<QString, std::unique_ptr<QPixmap>> m_pixmapCache;
};

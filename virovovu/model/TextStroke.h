#pragma once
// The text on a page (pen type 9), kind 5. A record typed on a client of this library carries one
// position per character (character layout) and is painted character by character at the page's
// current zoom; any other record (box layout) is rendered once into a cached picture wrapped
// into its box and scaled at every paint.
#include "model/Stroke.h"
#include "model/StrokeGeometry.h"

#include <QImage>

class TextStroke : public Stroke
{
    Q_OBJECT
public:
    // Largest font size the zoom fitting of character layout grows to: the text's own size
    // field holds no more.
    static constexpr int MaxFontSize = 127;
    // Largest box a text is rendered into; a larger box (a peer's record) shows no picture.
    static constexpr int MaxBoxSide = 8192;
    static constexpr qint64 MaxBoxPixels = 16 * 1024 * 1024;

    TextStroke(BrushDataPtr record, PageData *pageData);

    void moveBy(int dx, int dy, bool finished) override;
    bool hitTest(const Point &pos) const override { return m_rect.contains(toQPoint(pos)); }
    void resize(const ResizeParam &) override {}
    QRect boundingRect() const override { return m_rect; }
    void draw(IVirovovu *view, int reserved, int layer) override;
    QRect compoundStoke(BrushDataPtr next, bool paint) override;
    bool intersects(const QRect &area) const override { return m_rect.intersects(area); }
    void setData(BrushDataPtr record) override;
    void updateGeometry() override;
    int kind() const override { return 5; }
    bool containsPoint(const Point &pos) const override { return hitTest(pos); }

    // The box-layout picture, null until rendered.
    const QSharedPointer<QImage> &renderedPicture() const { return m_picture; }
    // Largest size, not above `size`, at which the text wrapped into w x h fits (at least 1).
    static int fontSizeForBox(const QString &text, const QString &family, int size, int width, int height);

private:
    // One position per character, closed by the metrics point and the end mark.
    bool hasCharLayout() const;
    // 2: content, size or pen changed (render again); 1: only the origin moved; 0: nothing.
    int renderChangeKind();
    void renderTextPicture();
    // The size whose font height best matches the recorded line spacing at the current zoom.
    int fontSizeForLineHeight(int lineHeight, const QString &family, int size) const;

    QSharedPointer<QImage> m_picture;
    BrushDataPtr m_lastRendered;
};

/*
 * Offers GDI+ classes that draw through QPainter. A Graphics either borrows the painter of a
 * device context or owns one over an Image, and its drawing calls return InvalidParameter when
 * there is no painter. Pens, brushes, fonts and paths are turned into their Qt counterparts, and
 * drawing calls set the pen or brush they need instead of relying on what an earlier call left.
 * Font sizes end up in pixels.
 */
#include "gdi/GdiPlus.h"

#include <QFontMetricsF>
#include <QImageReader>

namespace Gdiplus {

namespace {
// A negative length reads up to the terminating zero, other lengths exactly that many characters.
// Null text is empty.
QString textOf(LPCWSTR text, INT length)
{
    if (!text)
        return QString();
    return length < 0 ? QString::fromWCharArray(text) : QString::fromWCharArray(text, length);
}

// Rounds the size to whole pixels and keeps it between 1 and 1000: 12.5 becomes 13. A null family
// gives DejaVu Sans.
QFont fontFor(const FontFamily *family, INT style, REAL emSize)
{
    QFont f(family ? family->family() : QStringLiteral("DejaVu Sans"));
    f.setPixelSize(qBound(1, int(emSize + 0.5f), 1000));
    f.setBold(style & FontStyleBold);
    f.setItalic(style & FontStyleItalic);
    f.setUnderline(style & FontStyleUnderline);
    return f;
}
} // namespace

// There is nothing to start. The token is set to a non-zero value for callers that test it.
Status GdiplusStartup(ULONG_PTR *token, const GdiplusStartupInput *, void *)
{
    if (token)
        *token = 1;
    return Ok;
}

void GdiplusShutdown(ULONG_PTR)
{
}

// Dash styles other than dash and dot are drawn solid. A width of 0 makes Qt draw a line one pixel
// wide.
QPen Pen::toQPen() const
{
    QPen pen(m_color.toQColor(), qreal(m_width));
    pen.setStyle(m_dash == DashStyleDash ? Qt::DashLine : (m_dash == DashStyleDot ? Qt::DotLine : Qt::SolidLine));
    return pen;
}

// A null name is passed on as an empty one, for which fontFamilyFor returns its default family.
FontFamily::FontFamily(LPCWSTR name)
    : m_family(fontFamilyFor(name ? QString::fromWCharArray(name) : QString()))
{
}

// Points are converted at 96 dpi, so 9 points become 12 pixels. Sizes in other units are taken as
// pixels.
Font::Font(const FontFamily *family, REAL emSize, INT style, Unit unit)
    : m_font(fontFor(family, style, unit == UnitPoint ? emSize * 96.0f / 72.0f : emSize))
{
}

// The family is needed just while the font is built, so a local one is enough.
Font::Font(LPCWSTR familyName, REAL emSize, INT style, Unit unit)
{
    const FontFamily family(familyName);
    m_font = fontFor(&family, style, unit == UnitPoint ? emSize * 96.0f / 72.0f : emSize);
}

// Takes over the font behind a GDI handle. A null handle or one of another kind gives the stock
// font.
Font::Font(HDC, HFONT font)
    : m_font(qFontOf(font))
{
}

// Near alignment is the default and means left or top. Wrapping is always on.
int StringFormat::qtFlags() const
{
    int f = m_alignment == StringAlignmentCenter ? Qt::AlignHCenter : (m_alignment == StringAlignmentFar ? Qt::AlignRight : Qt::AlignLeft);
    f |= m_lineAlignment == StringAlignmentCenter ? Qt::AlignVCenter
                                                  : (m_lineAlignment == StringAlignmentFar ? Qt::AlignBottom : Qt::AlignTop);
    return f | Qt::TextWordWrap;
}

Image::Image(LPCWSTR file)
{
    QImageReader reader(file ? QString::fromWCharArray(file) : QString());
    // The size is asked for before the pixels are decoded, so an oversized picture is turned down
    // without loading it. A picture whose size the reader cannot tell is not loaded either.
    const QSize size = reader.size();
    if (size.isValid() && size.width() <= 16384 && size.height() <= 16384)
        m_image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A missing file, a damaged one and one that is too large all give FileNotFound.
    m_status = m_image.isNull() ? FileNotFound : Ok;
}

// Starts out fully transparent, unlike the black bitmaps of CreateCompatibleBitmap. The requested
// pixel format is ignored.
Bitmap::Bitmap(INT width, INT height, PixelFormat)
{
    if (width > 0 && height > 0 && width <= 16384 && height <= 16384) {
        m_image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
    }
    m_status = m_image.isNull() ? InvalidParameter : Ok;
}

Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE *scan0)
{
    // QImage's 32-bit formats are BGRA bytes on little-endian machines, as GDI+'s are.
    const QImage::Format f = format == PixelFormat32bppPARGB ? QImage::Format_ARGB32_Premultiplied
                           : format == PixelFormat32bppRGB   ? QImage::Format_RGB32
                                                             : QImage::Format_ARGB32;
    // The image uses the caller's buffer without copying it, so the buffer must outlive the
    // bitmap. A row needs four bytes a pixel: a width of 10 requires a stride of at least 40, and
    // negative strides are refused.
    if (scan0 && width > 0 && height > 0 && stride >= width * 4)
        m_image = QImage(scan0, width, height, stride, f);
    m_status = m_image.isNull() ? InvalidParameter : Ok;
}

// QImage::pixel undoes premultiplication, so the colour comes back with its plain channel values.
Status Bitmap::GetPixel(INT x, INT y, Color *color) const
{
    if (!color || !m_image.rect().contains(x, y))
        return InvalidParameter;
    *color = Color(ARGB(m_image.pixel(x, y)));
    return Ok;
}

// Of the whole matrix just the alpha scale is kept, limited to 0 to 1. DrawImage applies it as
// opacity.
Status ImageAttributes::SetColorMatrix(const ColorMatrix *matrix)
{
    if (!matrix)
        return InvalidParameter;
    m_alpha = qBound(0.0f, matrix->m[3][3], 1.0f);
    return Ok;
}

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2)
{
    // A line starting where the last one ended continues the figure; otherwise a new figure
    // begins. An empty path reports 0,0 as its position, so it is tested separately to give the
    // first line an explicit start.
    if (m_path.elementCount() == 0 || m_path.currentPosition() != QPointF(x1, y1))
        m_path.moveTo(x1, y1);
    m_path.lineTo(x2, y2);
    return Ok;
}

Status GraphicsPath::AddRectangle(const RectF &rect)
{
    m_path.addRect(rect.toQ());
    return Ok;
}

Status GraphicsPath::AddEllipse(const RectF &rect)
{
    m_path.addEllipse(rect.toQ());
    return Ok;
}

// The size is in pixels. The string format has no effect here.
Status GraphicsPath::AddString(LPCWSTR text, INT length, const FontFamily *family, INT style, REAL emSize,
                               const PointF &origin, const StringFormat *)
{
    const QFont f = fontFor(family, style, emSize);
    // GDI+ places the text's top at the origin.
    m_path.addText(QPointF(origin.X, origin.Y + QFontMetricsF(f).ascent()), f, textOf(text, length));
    return Ok;
}

// The layout's top-left corner serves as the origin; its width and height do not wrap or cut the
// text.
Status GraphicsPath::AddString(LPCWSTR text, INT length, const FontFamily *family, INT style, REAL emSize,
                               const RectF &layout, const StringFormat *format)
{
    return AddString(text, length, family, style, emSize, PointF(layout.X, layout.Y), format);
}

Status GraphicsPath::CloseFigure()
{
    m_path.closeSubpath();
    return Ok;
}

// The bounds are those of the bare outline, without the width of a pen.
Status GraphicsPath::GetBounds(RectF *bounds) const
{
    if (!bounds)
        return InvalidParameter;
    const QRectF r = m_path.boundingRect();
    *bounds = RectF(REAL(r.x()), REAL(r.y()), REAL(r.width()), REAL(r.height()));
    return Ok;
}

// m_own stays empty, so destroying this Graphics leaves the DC's painter running. The DC has to
// outlive it.
Graphics::Graphics(HDC hdc)
    : m_painter(painterOfDC(hdc))
{
}

// The painter works directly on the image's pixels, so the image must stay alive until this
// Graphics is gone. No painter is made for a null or empty image.
Graphics::Graphics(Image *image)
{
    if (image && !image->qImage().isNull()) {
        m_own = std::make_unique<QPainter>(&image->qImage());
        m_painter = m_own.get();
    }
}

Graphics::~Graphics() = default;

// Modes other than AntiAlias and HighQuality switch smoothing off.
Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    if (!m_painter)
        return InvalidParameter;
    m_painter->setRenderHint(QPainter::Antialiasing, mode == SmoothingModeAntiAlias || mode == SmoothingModeHighQuality);
    return Ok;
}

Status Graphics::Clear(const Color &color)
{
    if (!m_painter)
        return InvalidParameter;
    m_painter->save();
    // Source mode replaces the pixels. With normal blending, clearing to a transparent colour
    // would change nothing.
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->fillRect(QRect(0, 0, m_painter->device()->width(), m_painter->device()->height()), color.toQColor());
    m_painter->restore();
    return Ok;
}

Status Graphics::DrawLine(const Pen *pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    if (!m_painter || !pen)
        return InvalidParameter;
    m_painter->setPen(pen->toQPen());
    m_painter->drawLine(QPointF(x1, y1), QPointF(x2, y2));
    return Ok;
}

Status Graphics::DrawRectangle(const Pen *pen, REAL x, REAL y, REAL width, REAL height)
{
    if (!m_painter || !pen)
        return InvalidParameter;
    m_painter->setPen(pen->toQPen());
    // Without this the brush left by an earlier FillEllipse would fill the rectangle.
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(QRectF(x, y, width, height));
    return Ok;
}

Status Graphics::FillRectangle(const Brush *brush, REAL x, REAL y, REAL width, REAL height)
{
    if (!m_painter || !brush)
        return InvalidParameter;
    m_painter->fillRect(QRectF(x, y, width, height), brush->toQBrush());
    return Ok;
}

Status Graphics::DrawEllipse(const Pen *pen, REAL x, REAL y, REAL width, REAL height)
{
    if (!m_painter || !pen)
        return InvalidParameter;
    m_painter->setPen(pen->toQPen());
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawEllipse(QRectF(x, y, width, height));
    return Ok;
}

Status Graphics::FillEllipse(const Brush *brush, REAL x, REAL y, REAL width, REAL height)
{
    if (!m_painter || !brush)
        return InvalidParameter;
    // No pen, or the outline set by an earlier call would be drawn round the filled shape.
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(brush->toQBrush());
    m_painter->drawEllipse(QRectF(x, y, width, height));
    return Ok;
}

Status Graphics::DrawPath(const Pen *pen, const GraphicsPath *path)
{
    if (!m_painter || !pen || !path)
        return InvalidParameter;
    // The pen is handed over with the path, so the painter's own pen and brush stay as they are.
    m_painter->strokePath(path->qPath(), pen->toQPen());
    return Ok;
}

Status Graphics::FillPath(const Brush *brush, const GraphicsPath *path)
{
    if (!m_painter || !brush || !path)
        return InvalidParameter;
    m_painter->fillPath(path->qPath(), brush->toQBrush());
    return Ok;
}

// Scales the whole picture to the given width and height.
Status Graphics::DrawImage(Image *image, REAL x, REAL y, REAL width, REAL height)
{
    if (!m_painter || !image || image->qImage().isNull())
        return InvalidParameter;
    m_painter->drawImage(QRectF(x, y, width, height), image->qImage());
    return Ok;
}

// Draws at the image's own size. Null has to be caught here because the size is read before the
// other overload can check.
Status Graphics::DrawImage(Image *image, INT x, INT y)
{
    if (!image)
        return InvalidParameter;
    return DrawImage(image, REAL(x), REAL(y), REAL(image->GetWidth()), REAL(image->GetHeight()));
}

// Draws part of the image, given in pixels whatever the unit, scaled to the destination.
Status Graphics::DrawImage(Image *image, const RectF &dest, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight, Unit,
                           const ImageAttributes *attributes)
{
    if (!m_painter || !image || image->qImage().isNull())
        return InvalidParameter;
    m_painter->save();
    // The alpha multiplies the opacity already set: 0.5 on a painter at 0.5 draws at 0.25. The
    // restore below keeps it from affecting later calls.
    if (attributes)
        m_painter->setOpacity(m_painter->opacity() * attributes->alpha());
    m_painter->drawImage(dest.toQ(), image->qImage(), QRectF(srcX, srcY, srcWidth, srcHeight));
    m_painter->restore();
    return Ok;
}

Status Graphics::DrawString(LPCWSTR text, INT length, const Font *font, const PointF &origin, const Brush *brush)
{
    if (!m_painter || !font || !brush)
        return InvalidParameter;
    m_painter->save();
    m_painter->setFont(font->qFont());
    // Text is drawn with the pen, so the brush is wrapped in one to colour the letters.
    m_painter->setPen(QPen(brush->toQBrush(), 1));
    // The origin is the top of the text, while Qt expects the baseline, which lies one ascent
    // lower.
    m_painter->drawText(QPointF(origin.X, origin.Y + QFontMetricsF(font->qFont()).ascent()), textOf(text, length));
    m_painter->restore();
    return Ok;
}

// Aligns and wraps the text inside the layout. A null format means left, top and wrapped.
Status Graphics::DrawString(LPCWSTR text, INT length, const Font *font, const RectF &layout, const StringFormat *format,
                            const Brush *brush)
{
    if (!m_painter || !font || !brush)
        return InvalidParameter;
    m_painter->save();
    m_painter->setFont(font->qFont());
    m_painter->setPen(QPen(brush->toQBrush(), 1));
    m_painter->drawText(layout.toQ(), format ? format->qtFlags() : int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap),
                        textOf(text, length));
    m_painter->restore();
    return Ok;
}

// Measures the text as one line without wrapping: its advance by the font's height, placed at the
// origin. It needs no painter, so it also works on a Graphics that cannot draw.
Status Graphics::MeasureString(LPCWSTR text, INT length, const Font *font, const PointF &origin, RectF *bounds) const
{
    if (!font || !bounds)
        return InvalidParameter;
    const QFontMetricsF fm(font->qFont());
    *bounds = RectF(origin.X, origin.Y, REAL(fm.horizontalAdvance(textOf(text, length))), REAL(fm.height()));
    return Ok;
}

} // namespace Gdiplus

/*
 * Carries out GDI calls with QPainter. A handle is a pointer to a QorGdiObject, and SelectObject
 * stores it in the device context's slot for its kind. Selections are counted in selectedIn, which
 * DeleteDC lowers again and DeleteObject checks before freeing. A memory DC gets its painter when
 * a bitmap is selected, so that must come before drawing. Shapes copy the selected objects to the
 * painter through applyState, while text calls take the font and colours from the DC themselves.
 */
#include "gdi/Gdi.h"

#include <QDebug>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <memory>

// One structure stands for all object kinds; kind tells which fields count. Brushes and pens share
// color, and penStyle and width belong to pens. Functions taking a handle check kind before they
// read a field, since the handle types are all the same pointer type.
struct QorGdiObject
{
    enum Kind { Bitmap, Brush, Pen, Font, Region } kind;
    QImage image;
    QColor color;
    int penStyle = PS_SOLID;
    int width = 1;
    QFont font;
    int selectedIn = 0; // DCs holding it
    QRegion region;
};

namespace {

// A COLORREF holds red in its low byte, so 0x000000FF is red; the macros take care of the order.
QColor fromColorRef(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Alpha is dropped, because a COLORREF has no room for it.
COLORREF toColorRef(const QColor &c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// The font used when a DC has none selected. It is a static object, not a heap one, and starts
// with selectedIn at 1 so that it counts as in use.
QorGdiObject *stockFont()
{
    static QorGdiObject font{QorGdiObject::Font, {}, {}, PS_SOLID, 1, [] {
                                 QFont f(QStringLiteral("DejaVu Sans"));
                                 f.setPixelSize(12);
                                 return f;
                             }(), 1};
    return &font;
}

// Sets the painter up from the DC's slots just before a shape is drawn. Empty slots give GDI's
// defaults: a black pen and a white brush.
void applyState(HDC dc)
{
    QPainter *p = dc->painter;
    if (!p)
        return;
    p->setFont(qFontOf(dc->font ? dc->font : stockFont()));
    if (dc->pen) {
        // A pen of width 0 is drawn one pixel wide.
        QPen pen(dc->pen->color, qMax(1, dc->pen->width));
        pen.setStyle(dc->pen->penStyle == PS_NULL ? Qt::NoPen : (dc->pen->penStyle == PS_DASH ? Qt::DashLine : Qt::SolidLine));
        p->setPen(pen);
    } else {
        p->setPen(Qt::black);
    }
    p->setBrush(dc->brush ? QBrush(dc->brush->color) : QBrush(Qt::white));
}

// Translates DT_* bits to Qt flags. Centre wins over right, and vertical centre over bottom.
// DT_SINGLELINE cancels word wrapping, so DT_CENTER | DT_VCENTER | DT_SINGLELINE gives the two
// centre flags and no wrap.
int alignmentOf(UINT format)
{
    int flags = (format & DT_CENTER) ? Qt::AlignHCenter : ((format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : ((format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
        flags |= Qt::TextWordWrap;
    return flags;
}

// A negative length means the text ends at its terminating zero; otherwise exactly that many
// characters are read, with no need for a terminator. Null text becomes an empty string.
QString textOf(LPCWSTR text, int length)
{
    if (!text)
        return QString();
    return length < 0 ? QString::fromWCharArray(text) : QString::fromWCharArray(text, length);
}

} // namespace

// The listed Chinese faces are replaced before the installed fonts are looked at, so they map to
// the same family even where the face itself is installed.
QString fontFamilyFor(const QString &face)
{
    static const QStringList chinese = {QStringLiteral("微软雅黑"), QStringLiteral("宋体"), QStringLiteral("黑体"),
                                        QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun"), QStringLiteral("SimHei"),
                                        QStringLiteral("新宋体")};
    for (const QString &c : chinese)
        if (face.compare(c, Qt::CaseInsensitive) == 0)
            return QStringLiteral("WenQuanYi Zen Hei");
    if (!face.isEmpty() && QFontDatabase().families().contains(face, Qt::CaseInsensitive))
        return face;
    return QStringLiteral("DejaVu Sans");
}

// A null handle or one of another kind falls back to the stock font, so callers get a usable font
// in either case.
QFont qFontOf(HFONT font)
{
    return font && font->kind == QorGdiObject::Font ? font->font : stockFont()->font;
}

// The DC has no picture yet. The memory flag is what lets SelectObject accept a bitmap for it
// later.
HDC CreateCompatibleDC(HDC)
{
    auto *dc = new QorDeviceContext; // freed by DeleteDC
    dc->memory = true;
    return dc;
}

BOOL DeleteDC(HDC hdc)
{
    if (!hdc)
        return FALSE;
    // Painting has to end while the bitmap or scratch image under the painter still exists.
    if (hdc->ownPainter)
        hdc->ownPainter->end();
    // The selected objects outlive the DC. Lowering their counts is what allows DeleteObject to
    // free them afterwards.
    for (QorGdiObject *o : {hdc->font, hdc->brush, hdc->pen, hdc->bitmap})
        if (o)
            --o->selectedIn;
    delete hdc;
    return TRUE;
}

HDC GetDC(HWND)
{
    auto *dc = new QorDeviceContext; // freed by ReleaseDC
    // The one-pixel image just gives the painter something to stand on, so that drawing calls on
    // this DC succeed.
    dc->scratch = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32);
    dc->ownPainter = std::make_unique<QPainter>(dc->scratch.get());
    dc->painter = dc->ownPainter.get();
    return dc;
}

int ReleaseDC(HWND, HDC hdc)
{
    return DeleteDC(hdc) ? 1 : 0;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    // The limit also bounds memory: 16384 x 16384 pixels of four bytes are already 1 GiB.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    auto *b = new QorGdiObject{QorGdiObject::Bitmap, QImage(width, height, QImage::Format_ARGB32_Premultiplied), {}, 0, 1, {}, 0};
    // A new QImage has undefined contents, so the pixels are set before anyone can read them.
    b->image.fill(Qt::black);
    return b;
}

// The picture is converted to premultiplied ARGB, the same format CreateCompatibleBitmap uses. A
// null image gives no handle.
HBITMAP CreateBitmapFromImage(const QImage &image)
{
    if (image.isNull())
        return nullptr;
    return new QorGdiObject{QorGdiObject::Bitmap, image.convertToFormat(QImage::Format_ARGB32_Premultiplied), {}, 0, 1, {}, 0};
}

// The pointer leads into the object itself and is valid until the bitmap is deleted.
QImage *bitmapImage(HBITMAP bitmap)
{
    return bitmap && bitmap->kind == QorGdiObject::Bitmap ? &bitmap->image : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return new QorGdiObject{QorGdiObject::Brush, {}, fromColorRef(color), 0, 1, {}, 0};
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    return new QorGdiObject{QorGdiObject::Pen, {}, fromColorRef(color), style, width, {}, 0};
}

HFONT CreateFontFromQFont(const QFont &font)
{
    // Windows taking a font by message (WM_SETFONT) learn here how to read the handle.
    legacy::setFontResolver([](WPARAM handle, QFont *out) {
        // A non-zero value is read as a pointer, so it must be the handle of a live object.
        // Objects of another kind are turned down by the kind check.
        const auto *object = reinterpret_cast<const QorGdiObject *>(handle);
        if (!object || object->kind != QorGdiObject::Font)
            return false;
        *out = object->font;
        return true;
    });
    return new QorGdiObject{QorGdiObject::Font, {}, {}, 0, 1, font, 0}; // freed by DeleteObject
}

// Builds a QFont from the height, weight, style flags and face name; the remaining fields have no
// effect. A height of -16 or 16 gives 16 pixels, and 0 gives 12.
HFONT CreateFontIndirectW(const LOGFONTW *lf)
{
    if (!lf)
        return nullptr;
    QFont f(fontFamilyFor(QString::fromWCharArray(lf->lfFaceName)));
    // A negative height is the character height, a positive one the cell height: pixels both.
    f.setPixelSize(qBound(1, int(lf->lfHeight < 0 ? -lf->lfHeight : (lf->lfHeight ? lf->lfHeight : 12)), 1000));
    // Weights below 700 are drawn as normal, so 600 is not bold.
    f.setBold(lf->lfWeight >= FW_BOLD);
    f.setItalic(lf->lfItalic != 0);
    f.setUnderline(lf->lfUnderline != 0);
    f.setStrikeOut(lf->lfStrikeOut != 0);
    return CreateFontFromQFont(f);
}

// Packs its arguments into a LOGFONTW and leaves the work to CreateFontIndirectW. The five unnamed
// parameters are ignored.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD, DWORD, DWORD, DWORD, DWORD, LPCWSTR face)
{
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic != 0);
    lf.lfUnderline = BYTE(underline != 0);
    lf.lfStrikeOut = BYTE(strikeOut != 0);
    // toWCharArray writes no terminator. Cutting the name to 31 characters keeps the last element
    // of the zeroed 32-element array as one.
    if (face)
        QString::fromWCharArray(face).left(31).toWCharArray(lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

// Finds the slot for the object's kind, swaps the object in and returns the one it replaces, which
// is null if the slot was empty. A null result also means that the selection was refused.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    if (!hdc || !object)
        return nullptr;
    QorGdiObject **slot = nullptr;
    switch (object->kind) {
    case QorGdiObject::Font: slot = &hdc->font; break;
    case QorGdiObject::Brush: slot = &hdc->brush; break;
    case QorGdiObject::Pen: slot = &hdc->pen; break;
    case QorGdiObject::Bitmap:
        // Bitmaps go into memory DCs alone; the other DCs already have a surface to draw on.
        if (!hdc->memory)
            return nullptr;
        slot = &hdc->bitmap;
        break;
    case QorGdiObject::Region:
        return nullptr; // clipping by region is not drawn here
    }
    QorGdiObject *previous = *slot;
    // Selecting the object that is already in the slot lowers and raises the same count, which
    // leaves it unchanged.
    if (previous)
        --previous->selectedIn;
    *slot = object;
    ++object->selectedIn;
    if (object->kind == QorGdiObject::Bitmap) {
        // The old painter must finish first: a QImage takes one active painter at a time, and the
        // new bitmap may be the one already selected.
        if (hdc->ownPainter)
            hdc->ownPainter->end();
        hdc->ownPainter = std::make_unique<QPainter>(&object->image);
        hdc->painter = hdc->ownPainter.get();
    }
    return previous;
}

// Frees an object that no DC holds. After a refusal the handle stays valid, and the caller can
// select something else and try again. The stock font is refused because it was not allocated with
// new.
BOOL DeleteObject(HGDIOBJ object)
{
    if (!object || object == stockFont())
        return FALSE;
    if (object->selectedIn > 0) {
        qWarning() << "DeleteObject: the object is still selected into a DC";
        return FALSE;
    }
    delete object;
    return TRUE;
}

// Text calls read this colour when they draw. CLR_INVALID cannot be mistaken for a previous
// colour, as RGB leaves the top byte zero.
COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    if (!hdc)
        return CLR_INVALID;
    const COLORREF previous = toColorRef(hdc->textColor);
    hdc->textColor = fromColorRef(color);
    return previous;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    if (!hdc)
        return CLR_INVALID;
    const COLORREF previous = toColorRef(hdc->bkColor);
    hdc->bkColor = fromColorRef(color);
    return previous;
}

// The mode decides whether text gets a filled background. A result of 0 means failure, being
// neither TRANSPARENT nor OPAQUE.
int SetBkMode(HDC hdc, int mode)
{
    if (!hdc)
        return 0;
    const int previous = hdc->bkMode;
    hdc->bkMode = mode;
    return previous;
}

// Uses the brush passed in, not the selected one. Right and bottom are exclusive: a rectangle from
// 10,10 to 30,20 fills 20 x 10 pixels.
int FillRect(HDC hdc, const RECT *rect, HBRUSH brush)
{
    if (!hdc || !hdc->painter || !rect || !brush || brush->kind != QorGdiObject::Brush)
        return 0;
    hdc->painter->fillRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top), brush->color);
    return 1;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    if (!hdc || !hdc->painter)
        return FALSE;
    applyState(hdc);
    // Qt's outline with a one-pixel pen reaches one pixel past the given width. Rectangle(0, 0,
    // 10, 10) therefore passes a width of 9 and covers pixels 0 to 9.
    hdc->painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    if (!hdc || !hdc->painter)
        return FALSE;
    applyState(hdc);
    hdc->painter->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    return TRUE;
}

// The position lives in the DC, not in the painter, so this works before a bitmap is selected.
BOOL MoveToEx(HDC hdc, int x, int y, POINT *previous)
{
    if (!hdc)
        return FALSE;
    if (previous)
        *previous = POINT{hdc->position.x(), hdc->position.y()};
    hdc->position = QPoint(x, y);
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    if (!hdc || !hdc->painter)
        return FALSE;
    applyState(hdc);
    hdc->painter->drawLine(hdc->position, QPoint(x, y));
    // The end becomes the start of the next LineTo, which lets calls be chained into a polyline.
    hdc->position = QPoint(x, y);
    return TRUE;
}

// Prepares the text first (line breaks, prefixes, ellipsis), then measures it, and draws last.
// Measuring needs no painter, so DT_CALCRECT also works on a memory DC without a bitmap.
int DrawTextW(HDC hdc, LPCWSTR text, int length, RECT *rect, UINT format)
{
    if (!hdc || !rect)
        return 0;
    QString s = textOf(text, length);
    const QFont f = qFontOf(hdc->font);
    const QFontMetrics fm(f);
    if (format & DT_SINGLELINE)
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!(format & DT_NOPREFIX)) {
        // Double ampersands are parked as a control character while single ones are removed, then
        // put back as one. "A&&B &C" becomes "A&B C".
        s.replace(QLatin1String("&&"), QStringLiteral("\x01"));
        s.remove(QLatin1Char('&'));
        s.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    }
    const QRect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    // Shortening comes after the prefix step, so that the width is that of the characters actually
    // shown.
    if (format & DT_END_ELLIPSIS)
        s = fm.elidedText(s, Qt::ElideRight, r.width());
    const int flags = alignmentOf(format);
    // Measured from the top left in a huge box, so that neither alignment nor the rectangle's
    // height affects the size. The real width matters just for wrapping, where it is kept at 1 or
    // more.
    QRect bounds = fm.boundingRect(
        QRect(r.left(), r.top(), (format & DT_WORDBREAK) && !(format & DT_SINGLELINE) ? qMax(1, r.width()) : 100000, 100000),
        flags & ~(Qt::AlignVCenter | Qt::AlignBottom | Qt::AlignHCenter | Qt::AlignRight), s);
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE))
        bounds.setWidth(fm.horizontalAdvance(s)); // the advance, as GetTextExtentPoint32 gives it
    // The left and top edges stay; right and bottom move to fit the text.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + bounds.width();
        rect->bottom = rect->top + bounds.height();
        return bounds.height();
    }
    if (!hdc->painter)
        return bounds.height();
    hdc->painter->save();
    hdc->painter->setFont(f);
    if (hdc->bkMode == OPAQUE)
        hdc->painter->fillRect(r.intersected(bounds.translated(0, 0)), hdc->bkColor);
    hdc->painter->setPen(hdc->textColor);
    hdc->painter->drawText(r, flags, s);
    hdc->painter->restore();
    return bounds.height();
}

// Draws the text as given, with no prefix or alignment handling. In OPAQUE mode its whole cell is
// filled first.
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int length)
{
    if (!hdc || !hdc->painter)
        return FALSE;
    const QString s = textOf(text, length);
    const QFont f = qFontOf(hdc->font);
    const QFontMetrics fm(f);
    hdc->painter->save();
    hdc->painter->setFont(f);
    if (hdc->bkMode == OPAQUE)
        hdc->painter->fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), hdc->bkColor);
    hdc->painter->setPen(hdc->textColor);
    // Qt places text by its baseline and GDI by its top: with y 20 and an ascent of 11 the
    // baseline is at 31.
    hdc->painter->drawText(QPoint(x, y + fm.ascent()), s);
    hdc->painter->restore();
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, SIZE *size)
{
    if (!hdc || !size)
        return FALSE;
    // The height is the font's, not that of the glyphs, so empty text measures 0 wide but a full
    // line high.
    const QFontMetrics fm(qFontOf(hdc->font));
    const QString s = textOf(text, length);
    *size = SIZE{fm.horizontalAdvance(s), fm.height()};
    return TRUE;
}

// Reads from the bitmap selected into the source DC, so a source without one fails, as does a
// raster operation other than SRCCOPY.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop)
{
    if (!dst || !dst->painter || !src || !src->bitmap || rop != SRCCOPY)
        return FALSE;
    dst->painter->save();
    // Source mode copies pixels with their alpha instead of blending them over the destination.
    dst->painter->setCompositionMode(QPainter::CompositionMode_Source);
    dst->painter->drawImage(QPoint(x, y), src->bitmap->image, QRect(sx, sy, width, height));
    dst->painter->restore();
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    if (!hdc || !hdc->bitmap || !hdc->bitmap->image.rect().contains(x, y))
        return CLR_INVALID;
    if (hdc->ownPainter && hdc->ownPainter->isActive())
        hdc->ownPainter->end(); // what was drawn reaches the bitmap
    const QColor c = QColor::fromRgba(hdc->bitmap->image.pixel(x, y));
    // The same painter object is restarted, so hdc->painter stays valid. It comes back with
    // default settings, which the drawing calls replace with the DC's.
    if (hdc->ownPainter && !hdc->ownPainter->isActive())
        hdc->ownPainter->begin(&hdc->bitmap->image);
    return toColorRef(c);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto *r = new QorGdiObject{QorGdiObject::Region, {}, {}, PS_SOLID, 1, {}, 0, {}};
    // A QRect made from two points includes both, hence the -1: a right edge of 10 makes 9 the
    // last column.
    r->region = QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized());
    return r;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    auto *r = new QorGdiObject{QorGdiObject::Region, {}, {}, PS_SOLID, 1, {}, 0, {}};
    // As on Windows, the right and bottom edges are outside the region.
    const QRect box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
    // Without rounding, or with an empty box, the plain rectangle is the answer.
    if (ellipseWidth <= 0 || ellipseHeight <= 0 || box.isEmpty()) {
        r->region = QRegion(box);
        return r;
    }
    QPainterPath path;
    // The ellipse sizes are diameters and Qt wants radii: 20 becomes 10.
    path.addRoundedRect(QRectF(box), ellipseWidth / 2.0, ellipseHeight / 2.0);
    // Rows of whole pixels whose centres lie inside the rounded outline.
    QRegion region;
    // Each row is split into runs of inside pixels, and a run is added as a rectangle one pixel
    // high. The half-pixel offsets test the centre of a pixel. The path is tested pixel by pixel,
    // so the cost grows with the area.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int x = box.left();
        while (x <= box.right()) {
            while (x <= box.right() && !path.contains(QPointF(x + 0.5, y + 0.5)))
                ++x;
            const int start = x;
            while (x <= box.right() && path.contains(QPointF(x + 0.5, y + 0.5)))
                ++x;
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    r->region = region;
    return r;
}

// The result points into the object, so it must not be used once SetWindowRgn has taken the region
// over.
const QRegion *regionOf(HRGN region)
{
    return region && region->kind == QorGdiObject::Region ? &region->region : nullptr;
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    const QRegion *r = regionOf(region);
    return r && r->contains(QPoint(x, y)) ? TRUE : FALSE;
}

// The widget keeps its own copy of the mask, which is why the object can be freed straight away.
// When 0 is returned the region has not been taken and still belongs to the caller.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw)
{
    QWidget *w = legacy::hostWidget(hwnd);
    if (!w || (region && region->kind != QorGdiObject::Region))
        return 0;
    if (region) {
        w->setMask(region->region);
        // The window owns the region from here, as on Windows.
        delete region;
    } else {
        w->clearMask();
    }
    if (redraw)
        w->update();
    return 1;
}

/*
 * Gives drawing code the GDI+ class names while Qt does the painting. Callers fill small value
 * objects (colours, pens, brushes, fonts, paths) and pass them by pointer to a Graphics, which
 * reads their Qt form through methods such as toQPen, toQBrush, qFont and qPath. An Image holds
 * its pixels in a QImage, which can be the target of one Graphics and the source for another.
 * Drawing calls report a Status; a constructor cannot return one, so an Image keeps its own for
 * GetLastStatus().
 */
#pragma once
// GDI+ over QPainter: colours (ARGB), pens, solid brushes, lines, rectangles, ellipses, paths
// (with text outlines and their bounds), images from files or from the caller's BGRA memory,
// drawing images through an alpha colour matrix, and text. Graphics draw on a GDI device context
// or on an image.
#include "gdi/Gdi.h"

#include <QImage>
#include <QPainterPath>

#include <memory>

namespace Gdiplus {

using REAL = float;
using ARGB = DWORD;
using GpStatus = int;
// The numbers are those of GDI+ itself, hence the jumps from 3 to 6 and from 6 to 10. Keep them
// when adding a value.
enum Status { Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, NotImplemented = 6, FileNotFound = 10 };
enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3 };
// These are bits, so bold italic is 1 | 2 = 3. That sum is no enumerator, which is why the font
// and path calls take the style as an INT.
enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleUnderline = 4 };
enum SmoothingMode { SmoothingModeDefault = 0, SmoothingModeHighQuality = 2, SmoothingModeAntiAlias = 4 };
enum DashStyle { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2 };
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
using PixelFormat = int;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
// Premultiplied: each colour channel is already scaled by alpha, so pure red at half opacity
// stores a red of about 128 instead of 255.
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;

struct GdiplusStartupInput
{
    std::uint32_t GdiplusVersion = 1;
};
using ULONG_PTR_T = ULONG_PTR;
Status GdiplusStartup(ULONG_PTR *token, const GdiplusStartupInput *input, void *output);
void GdiplusShutdown(ULONG_PTR token);

class Color
{
public:
    Color() = default;
    Color(BYTE r, BYTE g, BYTE b) : m_argb(0xFF000000u | (ARGB(r) << 16) | (ARGB(g) << 8) | b) {}
    // The casts to ARGB come before the shifts because a BYTE promotes to signed int, where an
    // alpha of 128 or more would not fit after a shift by 24. Color(255, 255, 0, 0) packs to
    // 0xFFFF0000.
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb((ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | b) {}
    // Takes alpha, red, green, blue from the high byte down, which is not the order of a COLORREF:
    // RGB(255, 0, 0) is 0x000000FF and would read here as blue with alpha 0. Being explicit, it
    // keeps a bare number from turning into a colour unnoticed.
    explicit Color(ARGB argb) : m_argb(argb) {}
    ARGB GetValue() const { return m_argb; }
    // The cast to BYTE drops the higher channels, so no mask is needed: 0x80FF0000 >> 16 is
    // 0x80FF, and its low byte 0xFF is the red.
    BYTE GetA() const { return BYTE(m_argb >> 24); }
    BYTE GetR() const { return BYTE(m_argb >> 16); }
    BYTE GetG() const { return BYTE(m_argb >> 8); }
    BYTE GetB() const { return BYTE(m_argb); }
    // QRgb has the same channel order, so the value passes unchanged. fromRgba keeps the alpha,
    // which the QColor constructor taking a QRgb would ignore.
    QColor toQColor() const { return QColor::fromRgba(m_argb); }

private:
    // A default Color is opaque black, not transparent.
    ARGB m_argb = 0xFF000000u;
};

struct PointF
{
    REAL X = 0, Y = 0;
    PointF() = default;
    PointF(REAL x, REAL y) : X(x), Y(y) {}
};
struct RectF
{
    REAL X = 0, Y = 0, Width = 0, Height = 0;
    RectF() = default;
    RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
    QRectF toQ() const { return QRectF(X, Y, Width, Height); }
};
struct Rect
{
    INT X = 0, Y = 0, Width = 0, Height = 0;
    Rect() = default;
    Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
};

// Graphics takes brushes through this base, so a new kind of brush needs just its own toQBrush.
// The virtual destructor lets one be deleted through a Brush pointer.
class Brush
{
public:
    virtual ~Brush() = default;
    virtual QBrush toQBrush() const = 0;
};

class SolidBrush : public Brush
{
public:
    explicit SolidBrush(const Color &color) : m_color(color) {}
    void SetColor(const Color &color) { m_color = color; }
    // Built afresh on each call, so a SetColor between two fills affects the second.
    QBrush toQBrush() const override { return QBrush(m_color.toQColor()); }

private:
    Color m_color;
};

class Pen
{
public:
    Pen(const Color &color, REAL width = 1.0f) : m_color(color), m_width(width) {}
    void SetColor(const Color &color) { m_color = color; }
    void SetWidth(REAL width) { m_width = width; }
    REAL GetWidth() const { return m_width; }
    void SetDashStyle(DashStyle style) { m_dash = style; }
    QPen toQPen() const;

private:
    Color m_color;
    REAL m_width;
    DashStyle m_dash = DashStyleSolid;
};

class FontFamily
{
public:
    explicit FontFamily(LPCWSTR name);
    QString family() const { return m_family; }

private:
    QString m_family;
};

class Font
{
public:
    // emSize counts in `unit`, which is points by default: at 96 dpi, 12 points are 16 pixels. A
    // caller that thinks in pixels must pass UnitPixel.
    Font(const FontFamily *family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(LPCWSTR familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(HDC hdc, HFONT font);
    // The reference points into this Font and must not outlive it.
    const QFont &qFont() const { return m_font; }

private:
    QFont m_font;
};

// Alignment works along the line and line alignment across the lines. Near means left and top for
// left-to-right text, so the default is the top left corner.
class StringFormat
{
public:
    void SetAlignment(StringAlignment a) { m_alignment = a; }
    void SetLineAlignment(StringAlignment a) { m_lineAlignment = a; }
    int qtFlags() const;

private:
    StringAlignment m_alignment = StringAlignmentNear;
    StringAlignment m_lineAlignment = StringAlignmentNear;
};

class Image
{
public:
    // Reads the file; GetLastStatus() says FileNotFound when it cannot.
    explicit Image(LPCWSTR file);
    virtual ~Image() = default;
    UINT GetWidth() const { return UINT(m_image.width()); }
    UINT GetHeight() const { return UINT(m_image.height()); }
    Status GetLastStatus() const { return m_status; }
    QImage &qImage() { return m_image; }
    const QImage &qImage() const { return m_image; }

protected:
    // For Bitmap, whose own constructors set up m_image without reading a file; the status then
    // starts as Ok.
    Image() = default;
    QImage m_image;
    Status m_status = Ok;
};

class Bitmap : public Image
{
public:
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    // Over the caller's memory (BGRA bytes, stride bytes a row), which must outlive the bitmap.
    Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE *scan0);
    explicit Bitmap(LPCWSTR file) : Image(file) {}
    Status GetPixel(INT x, INT y, Color *color) const;
};

struct ColorMatrix
{
    // Starts as all zeros, not as the identity, so a caller must set the diagonal itself. Rows are
    // the input channels red, green, blue, alpha and a constant, which makes [3][3] the factor
    // from old alpha to new.
    REAL m[5][5] = {};
};

// Holds a single float, so the one thing a drawing call can take from it is a constant opacity.
class ImageAttributes
{
public:
    Status SetColorMatrix(const ColorMatrix *matrix);
    // The constant alpha the matrix gives (its [3][3] entry; 1 without a matrix).
    REAL alpha() const { return m_alpha; }

private:
    REAL m_alpha = 1.0f;
};

// Figures add up in one QPainterPath until Reset() replaces it with an empty one.
class GraphicsPath
{
public:
    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    Status AddRectangle(const RectF &rect);
    Status AddEllipse(const RectF &rect);
    Status AddString(LPCWSTR text, INT length, const FontFamily *family, INT style, REAL emSize, const PointF &origin,
                     const StringFormat *format);
    Status AddString(LPCWSTR text, INT length, const FontFamily *family, INT style, REAL emSize, const RectF &layout,
                     const StringFormat *format);
    Status CloseFigure();
    Status GetBounds(RectF *bounds) const;
    void Reset() { m_path = QPainterPath(); }
    const QPainterPath &qPath() const { return m_path; }

private:
    QPainterPath m_path;
};

class Graphics
{
public:
    explicit Graphics(HDC hdc);
    // The image must outlive the Graphics, since a QPainter has to end before its paint device is
    // destroyed.
    explicit Graphics(Image *image);
    ~Graphics();
    // The caller owns the returned object and must delete it; so too with FromImage.
    static Graphics *FromHDC(HDC hdc) { return new Graphics(hdc); }
    static Graphics *FromImage(Image *image) { return new Graphics(image); }

    Status SetSmoothingMode(SmoothingMode mode);
    Status Clear(const Color &color);
    Status DrawLine(const Pen *pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawRectangle(const Pen *pen, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush *brush, REAL x, REAL y, REAL width, REAL height);
    Status DrawEllipse(const Pen *pen, REAL x, REAL y, REAL width, REAL height);
    Status FillEllipse(const Brush *brush, REAL x, REAL y, REAL width, REAL height);
    Status DrawPath(const Pen *pen, const GraphicsPath *path);
    Status FillPath(const Brush *brush, const GraphicsPath *path);
    Status DrawImage(Image *image, REAL x, REAL y, REAL width, REAL height);
    Status DrawImage(Image *image, INT x, INT y);
    Status DrawImage(Image *image, const RectF &dest, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight, Unit unit,
                     const ImageAttributes *attributes = nullptr);
    Status DrawString(LPCWSTR text, INT length, const Font *font, const PointF &origin, const Brush *brush);
    Status DrawString(LPCWSTR text, INT length, const Font *font, const RectF &layout, const StringFormat *format,
                      const Brush *brush);
    Status MeasureString(LPCWSTR text, INT length, const Font *font, const PointF &origin, RectF *bounds) const;

private:
    QPainter *m_painter = nullptr;
    // Deletes its painter along with the Graphics, whereas m_painter is a plain pointer that frees
    // nothing. The unique_ptr also makes a Graphics impossible to copy.
    std::unique_ptr<QPainter> m_own;
};

} // namespace Gdiplus

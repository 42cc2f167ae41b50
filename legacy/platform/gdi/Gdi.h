#pragma once
// GDI over QPainter: memory DCs on bitmaps, measuring DCs, brushes, pens and pixel fonts (Chinese
// faces map to "WenQuanYi Zen Hei", others to "DejaVu Sans" unless installed), DrawText with the
// DT_* flags, text extents, rectangles, ellipses, lines and BitBlt. A DC from BeginPaint draws on
// its window. Objects are freed by DeleteObject, DCs by DeleteDC (CreateCompatibleDC) or
// ReleaseDC (GetDC).
#include "win/DeviceContext.h"
#include "win/Window.h"

class QImage;
class QRegion;

struct QorGdiObject;
using HGDIOBJ = QorGdiObject *;
using HBITMAP = QorGdiObject *;
using HBRUSH = QorGdiObject *;
using HPEN = QorGdiObject *;
using HFONT = QorGdiObject *;
using HRGN = QorGdiObject *;

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_NULL = 5;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
#ifndef DT_CENTER
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
#endif

struct LOGFONTW
{
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    WCHAR lfFaceName[32] = {};
};

HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// A measuring DC (its drawing goes nowhere visible).
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// A bitmap over a copy of the caller's picture.
HBITMAP CreateBitmapFromImage(const QImage &image);
// The picture of a bitmap (null for another object).
QImage *bitmapImage(HBITMAP bitmap);
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
HFONT CreateFontIndirectW(const LOGFONTW *font);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face);
// A font handle drawing with exactly this font.
HFONT CreateFontFromQFont(const QFont &font);
// The previous object of that kind.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

// Regions. The right and bottom edges are outside, as on Windows.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
BOOL PtInRegion(HRGN region, int x, int y);
// The area of the region's pixels (null for another object).
const QRegion *regionOf(HRGN region);
// Shapes the window to the region (null: the whole window again); the window takes the region
// over and frees it. 0 when the window or the region is not one.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// The family a face name is drawn with here.
QString fontFamilyFor(const QString &face);
QFont qFontOf(HFONT font);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
int SetBkMode(HDC hdc, int mode);

int FillRect(HDC hdc, const RECT *rect, HBRUSH brush);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC hdc, int x, int y, POINT *previous);
BOOL LineTo(HDC hdc, int x, int y);
// The height of the text; with DT_CALCRECT the rectangle becomes the text's and nothing is drawn.
int DrawTextW(HDC hdc, LPCWSTR text, int length, RECT *rect, UINT format);
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int length);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, SIZE *size);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
COLORREF GetPixel(HDC hdc, int x, int y);

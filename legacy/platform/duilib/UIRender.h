#pragma once
// Drawing for the controls, with QPainter: colours, rectangles, plain text with the DT_* flags,
// images from a description ("file='a.png' source='l,t,r,b' dest='l,t,r,b' corner='l,t,r,b'
// fade='255' mask='#FFFF00FF'", or just a file name; a corner stretches the middle and keeps the
// borders), and marked-up text: {b}{/b} {i}{/i} {u}{/u} {c #AARRGGBB}{/c} {f n}{/f} {a target}{/a}
// {n} (a line break) and {x n} (a gap). Unknown or broken tags print nothing and never fail.
#include "duilib/UIBase.h"

#include <QList>
#include <QRect>
#include <QString>

namespace DuiLib {

struct TImageInfo;

// One run of marked-up text.
struct TextRun
{
    QString text;
    int font = -1; // the manager's font index
    bool bold = false;
    bool italic = false;
    bool underline = false;
    DWORD color = 0; // 0: the caller's colour
    QString link;    // the link's target, empty when none
    bool lineBreak = false;
    int gap = 0;
};

class CRenderEngine
{
public:
    static void DrawColor(HDC hDC, const RECT &rc, DWORD color);
    static void DrawRect(HDC hDC, const RECT &rc, int size, DWORD color);
    // A line with a GDI pen style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none); as
    // with GDI, a pen wider than 1 is solid whatever dashed style it was given.
    static void DrawLine(HDC hDC, const RECT &rc, int size, DWORD color, int style = 0);
    // The colour turned by a hue offset (H - 180 degrees) and scaled in saturation and lightness
    // (S and L in per cent); 180, 100, 100 leave it as it is.
    static DWORD AdjustColor(DWORD color, short H, short S, short L);
    static void DrawText(HDC hDC, CPaintManagerUI *manager, RECT &rc, LPCTSTR text, DWORD color, int font, UINT style);
    // Marked-up text; *links gets the rectangles and targets of the links drawn (when given), and
    // the link at index hoverLink of that list is drawn in the hover link colour.
    static void DrawHtmlText(HDC hDC, CPaintManagerUI *manager, RECT &rc, LPCTSTR text, DWORD color,
                             QList<QPair<QRect, QString>> *links, int font, UINT style, int hoverLink = -1);
    // rcItem is the control's rectangle; the description's dest is inside it.
    static bool DrawImageString(HDC hDC, CPaintManagerUI *manager, const RECT &rcItem, const RECT &rcPaint,
                                LPCTSTR image, LPCTSTR modify = nullptr);

    // The runs of marked-up text, as DrawHtmlText reads them.
    static QList<TextRun> parseMarkup(const QString &text);
    // Outside text (names, titles) to place in marked-up text, where it must show as it stands
    // rather than open tags: each '{' and '<' becomes one that parseMarkup prints.
    static QString EscapeHtmlText(const QString &text);
};

} // namespace DuiLib

#pragma once
// The small value types a stroke record is made of, and the numbering shared by records,
// commands and input: pen types, record actions and flags, mouse actions, command types.
#include <QMetaType>
#include <QRgb>
#include <QString>
#include <QtGlobal>

// One position on a page, in page pixels of the area the stroke was made in.
struct Point
{
    Point() = default;
    Point(int px, int py) : x(qint16(px)), y(qint16(py)) {}
    Point(int px, int py, int pextra) : x(qint16(px)), y(qint16(py)), extra(qint16(pextra)) {}

    bool operator==(const Point &o) const { return x == o.x && y == o.y && extra == o.extra; }
    bool operator!=(const Point &o) const { return !(*this == o); }

    qint16 x = 0;
    qint16 y = 0;
    // Free-hand pen: milliseconds since the previous pen point; carried unchanged by others.
    qint16 extra = 0;
};
// Plain data: lists of points hold them in place rather than one allocation per point.
Q_DECLARE_TYPEINFO(Point, Q_PRIMITIVE_TYPE);

// Pen types of `Pen::type`.
enum ePenType {
    PenSelect = 0,
    PenPen = 1,
    PenLaser = 2,
    PenLine = 3,
    PenLineArrow = 4,
    PenTriangle = 5,
    PenRect = 6,
    PenEllipse = 7,
    PenImage = 8,
    PenText = 9,
    PenEraser = 10,
    PenDoc = 11,
    PenNone = 100,
};

// The name written in log lines for a pen type ("Unknow" for any other value).
const char *penTypeName(int type);

// The drawing tool and its style.
struct Pen
{
    bool operator==(const Pen &o) const
    {
        return color == o.color && type == o.type && size == o.size && eraserSize == o.eraserSize;
    }
    bool operator!=(const Pen &o) const { return !(*this == o); }

    QRgb color = 0xFFD20000;
    int type = PenNone;
    uchar size = 3;
    uchar eraserSize = 3;
};

// The text tool's font. The size is an int, wide enough for any size a host sets.
struct Font
{
    Font() = default;
    Font(int s, const QString &f) : size(s), family(f) {}

    int size = 0;
    QString family;
};

// The x-height of a font of that family and point size; 3 without a GUI application.
int fontXHeight(const QString &family, int pointSize);

// The text of a text stroke; lines are separated by '\n'.
struct TextDrawable
{
    // Longest typed text a stroke keeps.
    static constexpr int MaxTypedLength = 16384;
    static constexpr int DefaultXHeight = 3;

    TextDrawable() = default;
    // From typed text: only the first MaxTypedLength characters are kept.
    TextDrawable(const QString &t, const QString &f, char s)
        : text(t.left(MaxTypedLength)), family(f), size(s), xHeight(fontXHeight(f, s)) {}

    // The x-height follows from the family and size, so it takes no part in equality.
    bool operator==(const TextDrawable &o) const
    {
        return text.isNull() == o.text.isNull() && text == o.text && family.isNull() == o.family.isNull()
            && family == o.family && size == o.size;
    }
    bool operator!=(const TextDrawable &o) const { return !(*this == o); }

    QString text;
    QString family;
    char size = 8;
    // Written only by the legacy binary form.
    qint32 xHeight = DefaultXHeight;
};

Q_DECLARE_METATYPE(Point)
Q_DECLARE_METATYPE(Pen)
Q_DECLARE_METATYPE(Font)
Q_DECLARE_METATYPE(TextDrawable)

// What one copy of a stroke record does (`BrushData::action`).
enum eBrushAction {
    ActionRemove = 0,
    ActionStart = 1,
    ActionContinue = 2,
    ActionEnd = 4,
    ActionTextFinished = 7,
};

// State bits of `BrushData::flags`. A stroke is live when drawn and neither deleted nor cleared.
enum eBrushFlag {
    FlagDrawn = 1,
    FlagDeleted = 2,
    FlagCleared = 4,
};

// Kind of an input event handed to a page.
enum eMouseAction {
    MousePress = 1,
    MouseMove = 2,
    MouseRelease = 3,
    MouseDoubleClick = 4,
};

// Command types of `CmdData::type`: 1 to 6 change strokes of a page, 7 to 12 manage pages and areas.
enum eCmdType {
    CmdDrawToggle = 1,
    CmdMove = 2,
    CmdChange = 3,
    CmdDelete = 4,
    CmdClear = 5,
    CmdDrop = 6,
    CmdShowPage = 7,
    CmdHidePage = 8,
    CmdDestroyAllPages = 9,
    CmdDestroyPage = 10,
    CmdShowArea = 11,
    CmdDestroyArea = 12,
    // A stored stroke changed by its author (a text edit); only a service that stores strokes
    // sends it.
    CmdStoreUpdate = 13,
};

// `flag` values of the delete and clear commands: a bit to set, or the mask that clears it.
enum eCmdFlag {
    CmdFlagDelete = FlagDeleted,
    CmdFlagRestore = 0xFF & ~FlagDeleted,
    CmdFlagClear = FlagCleared,
    CmdFlagUnclear = 0xFF & ~FlagCleared,
};

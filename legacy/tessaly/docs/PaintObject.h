#pragma once
// The objects the annotation surfaces draw and the notation store keeps: strokes and shapes,
// pens, and text notes, each held by a PaintObject with its owner. Copies are deep.
#include "mfc/CString.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace tessaly {

// The colour palette (ARGB) shared by the pens, the pointer marks and the text notes.
extern const std::uint32_t kPaintPalette[5];

// A free-hand line or a shape: points relative to the zone's top-left corner, each x and y as
// signed 16-bit values packed in one u32 (x in the low half).
struct PaintStroke
{
    std::uint8_t shapeKind = 0; // 1 free-hand, 2 rectangle, 3 ellipse, 4 triangle, 5 diamond
    std::vector<std::uint32_t> points;
    std::uint32_t id = 0;
    std::int16_t minX = 0;
    std::int16_t minY = 0;
    std::int16_t maxX = 0;
    std::int16_t maxY = 0;
    std::uint16_t zoneWidth = 0;
    std::uint16_t zoneHeight = 0;

    static std::uint32_t packPoint(std::int16_t x, std::int16_t y);
    static std::int16_t pointX(std::uint32_t packed) { return std::int16_t(packed & 0xFFFF); }
    static std::int16_t pointY(std::uint32_t packed) { return std::int16_t(packed >> 16); }
    // Appends the point and widens the bounding box to it (the first point sets the box).
    void addPoint(std::uint32_t packed);
};

// A user's pen (free-hand or shape) from its place in the list on; also a pointer mark's look.
struct PaintPen
{
    std::uint32_t colour = 0xFF000000;
    std::int32_t style = 0;
    std::int32_t width = 2;
    std::uint32_t id = 0;
};

struct TextNote
{
    std::uint32_t id = 0;
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    std::uint16_t zoneWidth = 0;
    std::uint16_t zoneHeight = 0;
    CString text;
    std::uint8_t sizeIndex = 0;   // row of the text-size table
    std::uint8_t colourIndex = 0; // row of the palette
    std::uint8_t extra = 0;       // travels with the note, not drawn

    void setText(const wchar_t *chars, int length) { text = CString(chars, length); }
    int length() const { return text.GetLength(); }
};

class PaintObject
{
public:
    enum Kind : std::uint8_t { None = 0, Stroke = 1, FreehandPen = 2, Note = 3, ShapePen = 4 };

    PaintObject() = default;
    PaintObject(std::uint32_t owner, const PaintStroke &stroke) : m_kind(Stroke), m_owner(owner), m_data(stroke) {}
    PaintObject(Kind penKind, std::uint32_t owner, const PaintPen &pen) : m_kind(penKind), m_owner(owner), m_data(pen) {}
    PaintObject(std::uint32_t owner, const TextNote &note) : m_kind(Note), m_owner(owner), m_data(note) {}

    std::uint8_t kind() const { return m_kind; }
    std::uint32_t owner() const { return m_owner; }
    void setOwner(std::uint32_t owner) { m_owner = owner; }

    // The data of the object's kind, or null.
    const PaintStroke *stroke() const { return std::get_if<PaintStroke>(&m_data); }
    PaintStroke *stroke() { return std::get_if<PaintStroke>(&m_data); }
    const PaintPen *pen() const { return std::get_if<PaintPen>(&m_data); }
    PaintPen *pen() { return std::get_if<PaintPen>(&m_data); }
    const TextNote *note() const { return std::get_if<TextNote>(&m_data); }
    TextNote *note() { return std::get_if<TextNote>(&m_data); }

    // The id the drawing order uses: the stroke's, the pen's or the note's; 0 for other kinds.
    std::uint32_t objectId() const;

private:
    std::uint8_t m_kind = None;
    std::uint32_t m_owner = 0;
    std::variant<std::monostate, PaintStroke, PaintPen, TextNote> m_data;
};

// The drawing order: true when the left object's id is below the right one's. An object of
// another kind counts as 0 on the left and is never greater on the right.
bool notationOrder(const PaintObject &left, const PaintObject &right);

} // namespace tessaly

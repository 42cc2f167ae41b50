#pragma once
// The notation records of the document tab window: every annotation change the teacher makes
// (pens, finished strokes and shapes, erased objects, text notes, cleared pages, closed
// documents) built as the body of a forwarded message and sent to the room. The window keeps what
// is shown (content type, page, document) in it and sets the current pens.
#include "docs/PaintObject.h"

#include "win32/Win32Types.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace tessaly {

class CProtocolMgr;
class IDBMgr;

class CAnnotationRecords
{
public:
    // The content kinds of the type byte's low nibble.
    enum Content : std::uint8_t { FreehandPen = 1, Whiteboard = 2, Document = 3, Text = 4, ShapePen = 5 };

    // Both borrowed; either may be null (nothing is sent, or nothing saved).
    CAnnotationRecords(CProtocolMgr *protocol, IDBMgr *store);

    // What the window shows: type 2 whiteboard (page = its index), 3 document, 0 none yet. The
    // window keeps it here and nowhere else, so every record carries the page it shows now.
    struct Position
    {
        std::uint8_t type = 0;
        std::uint16_t page = 0;
        std::uint64_t documentId = 0;
    };
    Position &position() { return m_position; }
    const Position &position() const { return m_position; }

    PaintPen &freehandPen() { return m_freehand; }
    PaintPen &shapePen() { return m_shape; }
    int textSizeIndex() const { return m_textSize; }
    int textColourIndex() const { return m_textColour; }
    void setTextSizeIndex(int index) { m_textSize = index; }
    void setTextColourIndex(int index) { m_textColour = index; }

    // The palette row + 1 of a colour, 0 when it is not in the palette.
    static std::uint8_t paletteByte(std::uint32_t colour);
    // Whether the own role sends pens (3, 128 or 5).
    static bool ownRoleSendsPens();

    // The pen record of the free-hand (kind 1) or shape pen (kind 5); the free-hand pen is also
    // saved in the local store.
    bool sendFreehandPen(bool save = true);
    bool sendShapePen();
    // The free-hand pen's colour, width and style into the local store, without sending.
    void saveFreehandPen();
    // The add record of a finished stroke or shape; a zero zone is logged and the record sent all
    // the same (receivers skip such objects when they draw).
    bool sendStroke(const PaintStroke &stroke);
    bool sendDelete(std::uint32_t objectId);
    // A text note at a rectangle relative to its zone (zone size 0 when no surface measured it).
    bool sendText(const RECT &box, std::uint16_t zoneWidth, std::uint16_t zoneHeight, const std::wstring &text);
    bool sendClearPage();
    // Closing: the close record, then the close request (840 for a whiteboard, 835 for a document).
    bool sendCloseWhiteboard(std::uint16_t index);
    bool sendCloseDocument(std::uint64_t documentId, std::uint32_t cookie);
    // A surface's "paintobjchanged": from "whiteboard" or "ppt" with the window's parent set,
    // wParam 1 sends the stroke in lParam, wParam 2 the delete of the object id in lParam. The
    // stroke is freed in every case.
    void onPaintObjectChanged(const QString &sender, WPARAM wParam, LPARAM lParam, bool parentSet);
    // Asks with the clear-page box over owner and sends the clear record unless it was cancelled
    // or closed.
    bool askAndClearPage(HWND owner);

private:
    bool sendPen(std::uint8_t kind, const PaintPen &pen);
    bool sendOperation(std::uint8_t kind, std::uint32_t sender, std::uint16_t page, std::uint32_t objectId,
                       std::uint64_t documentId);

    CProtocolMgr *m_protocol;
    IDBMgr *m_store;
    Position m_position;
    PaintPen m_freehand;
    PaintPen m_shape;
    int m_textSize = 0;
    int m_textColour = 0;
};

} // namespace tessaly

/*
 * Turns local drawing actions into protocol records: pens, strokes, text, deletions and the
 * clearing or closing of pages. Strokes, text, deletions and page clears take their page and
 * document from m_position, so that has to be current before they are sent. Paint surfaces report
 * through onPaintObjectChanged, which leads to sendStroke or sendDelete. The send methods return
 * false without a protocol client, and only the freehand pen is also written to the store.
 */
#include "controls/CAnnotationRecords.h"

#include "controls/ControlHelpers.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "dialogs/CTQMessageBox.h"
#include "protocol/CProtocolMgr.h"
#include "store/IDBMgr.h"

namespace tessaly {

CAnnotationRecords::CAnnotationRecords(CProtocolMgr *protocol, IDBMgr *store)
    : m_protocol(protocol)
    , m_store(store)
{
}

// Colours travel as their place in the palette counted from 1, which leaves 0 for a colour that is
// not in it.
std::uint8_t CAnnotationRecords::paletteByte(std::uint32_t colour)
{
    for (int i = 0; i < 5; ++i)
        if (kPaintPalette[i] == colour)
            return std::uint8_t(i + 1);
    return 0;
}

bool CAnnotationRecords::ownRoleSendsPens()
{
    const int role = CGlobalContext::instance()->userRole();
    return role == 3 || role == 128 || role == 5;
}

bool CAnnotationRecords::sendPen(std::uint8_t kind, const PaintPen &pen)
{
    if (!m_protocol)
        return false;
    // The palette number takes the low byte and the width the high byte: number 2 with width 4
    // gives 0x0402. Only the lowest 8 bits of the width are kept.
    const std::uint16_t colourAndSize = std::uint16_t(paletteByte(pen.colour) | (std::uint8_t(pen.width) << 8));
    return m_protocol->sendForwardMsg12(CGlobalContext::instance()->userId(), kind, pen.id, colourAndSize,
                                        std::uint8_t(pen.style));
}

bool CAnnotationRecords::sendFreehandPen(bool save)
{
    // Saving does not depend on sending: the pen is stored even if the send fails, and the result
    // speaks of the send alone.
    const bool sent = sendPen(FreehandPen, m_freehand);
    if (save)
        saveFreehandPen();
    return sent;
}

void CAnnotationRecords::saveFreehandPen()
{
    if (!m_store)
        return;
    PenInfo info;
    info.colour = m_freehand.colour;
    info.size = m_freehand.width;
    info.style = m_freehand.style;
    m_store->SavePenInfo(info);
}

bool CAnnotationRecords::sendShapePen()
{
    return sendPen(ShapePen, m_shape);
}

bool CAnnotationRecords::sendOperation(std::uint8_t kind, std::uint32_t sender, std::uint16_t page,
                                       std::uint32_t objectId, std::uint64_t documentId)
{
    // Laid out as the protocol client's forward item (head, document, object, page): receivers read that.
    return m_protocol && m_protocol->sendForwardMsg19(sender, kind, documentId, objectId, page);
}

bool CAnnotationRecords::sendStroke(const PaintStroke &stroke)
{
    if (!stroke.zoneWidth || !stroke.zoneHeight) {
        CLogger::instance().logf(L"Error : send Paint object, the zone is zero, width=%d, height=%d",
                                 int(stroke.zoneWidth), int(stroke.zoneHeight));
    }
    if (!m_protocol)
        return false;
    NotationHead head;
    // The high four bits name the operation (1 adds a stroke, 2 in sendDelete removes an object, 3
    // in sendClearPage clears the page) and the low four the position's type. Type 3 gives 0x13
    // here and 0x23 for a deletion. The type must stay below 16 or it would spill into the
    // operation.
    head.kind = std::uint8_t((1 << 4) | m_position.type);
    head.owner = CGlobalContext::instance()->userId();
    NotationPlace place;
    place.page = m_position.page;
    place.itemId = stroke.id;
    place.fileId = m_position.documentId;
    StrokeStyle style;
    style.style = stroke.shapeKind;
    style.zoneWidth = stroke.zoneWidth;
    style.zoneHeight = stroke.zoneHeight;
    // The forwarded stroke, under the protocol client's name for its sender.
    return m_protocol->sendStroke(head, place, style, stroke.points, 0xFFFF);
}

bool CAnnotationRecords::sendDelete(std::uint32_t objectId)
{
    return sendOperation(std::uint8_t((2 << 4) | m_position.type), CGlobalContext::instance()->userId(),
                         m_position.page, objectId, m_position.documentId);
}

bool CAnnotationRecords::sendText(const RECT &box, std::uint16_t zoneWidth, std::uint16_t zoneHeight,
                                  const std::wstring &text)
{
    if (!m_protocol)
        return false;
    NotationHead head;
    head.kind = 0x14;
    head.owner = CGlobalContext::instance()->userId();
    NotationPlace place;
    place.page = m_position.page;
    place.fileId = m_position.documentId;
    TextStyle style;
    style.styles[0] = std::uint8_t(m_textSize);
    style.styles[1] = std::uint8_t(m_textColour);
    // Coordinates may be negative when a box starts outside the zone; going through int16 keeps
    // the sign in two's complement, so -5 is sent as 0xFFFB.
    style.box[0] = std::uint16_t(std::int16_t(box.left));
    style.box[1] = std::uint16_t(std::int16_t(box.top));
    style.box[2] = std::uint16_t(std::int16_t(box.right));
    style.box[3] = std::uint16_t(std::int16_t(box.bottom));
    style.extra[0] = zoneWidth;
    style.extra[1] = zoneHeight;
    return m_protocol->sendForwardText(head, place, style, text);
}

bool CAnnotationRecords::sendClearPage()
{
    // Sender and object are both 0, since the record concerns the whole page and not one object.
    return sendOperation(std::uint8_t((3 << 4) | m_position.type), 0, m_position.page, 0, m_position.documentId);
}

bool CAnnotationRecords::sendCloseWhiteboard(std::uint16_t index)
{
    const bool record = sendOperation(0x32, 0, index, 0, 0);
    // Kept in a variable of its own so that the request goes out even when the record failed;
    // joining both calls with && would skip it. Success needs both.
    const bool request = m_protocol && m_protocol->sendType840(index);
    return record && request;
}

bool CAnnotationRecords::sendCloseDocument(std::uint64_t documentId, std::uint32_t cookie)
{
    const bool record = sendOperation(0x43, 0, 0, 0, documentId);
    // The request carries the 64-bit id as two halves, low one first: 0x100000002 goes out as 2
    // and 1. The cookie is cut to its lowest 16 bits.
    const bool request = m_protocol && m_protocol->sendType835(std::uint32_t(documentId), std::uint32_t(documentId >> 32),
                                                               std::uint16_t(cookie));
    return record && request;
}

// The meaning of lParam depends on wParam: for 1 it is a pointer to a new stroke, for 2 the id of
// a deleted object. Nothing is sent unless the sender is one of the two drawing surfaces and
// parentSet is true.
void CAnnotationRecords::onPaintObjectChanged(const QString &sender, WPARAM wParam, LPARAM lParam, bool parentSet)
{
    const bool fromSurface = sender == QLatin1String("whiteboard") || sender == QLatin1String("ppt");
    if (wParam == 1) {
        // Ownership passes to this method before the sender is checked, so a stroke that is not
        // sent is freed as well. It must come from new, and the poster may not touch it
        // afterwards.
        const std::unique_ptr<PaintStroke> stroke(reinterpret_cast<PaintStroke *>(lParam));
        if (fromSurface && parentSet && stroke)
            sendStroke(*stroke);
    } else if (wParam == 2 && fromSurface && parentSet) {
        sendDelete(std::uint32_t(lParam));
    }
}

bool CAnnotationRecords::askAndClearPage(HWND owner)
{
    const UINT answer = showTQMessageBox(owner, uiText(125, L"Are you sure to clear current page?"),
                                         uiText(112, L"Prompt"), 1);
    // These two answers leave the page alone; any other goes ahead. A false result can therefore
    // mean either a refusal or a failed send.
    if (answer == 2 || answer == 8)
        return false;
    return sendClearPage();
}

} // namespace tessaly

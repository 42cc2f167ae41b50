/*
 * Decodes little-endian byte records into drawable items and answers queries by walking one list.
 * convert checks the length before the unchecked readers touch a byte, and add runs it before
 * taking the lock, so the lock covers the list alone. An item of an unknown kind is kept without a
 * shape: count includes it, while collect and the remove methods pass over it. The mutex is not
 * recursive, so no method may call another locking one while holding it.
 */
#include "CNotationStore.h"

#include "common/CLogger.h"

#include <QString>

#include <algorithm>

namespace tessaly {

namespace {

// The body lengths below exclude this head, so a stroke's points start at offset 5 + 19 = 24 and a
// text's characters at 5 + 29 = 34.
constexpr int kHeadSize = 5;
constexpr int kPointerBody = 7;
constexpr int kStrokeHead = 19;
constexpr int kTextHead = 29;

// The caller guarantees that at + 1 is inside the array. Going through uint8_t stops a byte of
// 0x80 or more from being sign-extended; bytes 34 12 give 0x1234.
std::uint16_t u16At(const QByteArray &b, int at)
{
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

std::uint32_t u32At(const QByteArray &b, int at)
{
    return std::uint32_t(u16At(b, at)) | std::uint32_t(u16At(b, at + 2)) << 16;
}

std::uint64_t u64At(const QByteArray &b, int at)
{
    return std::uint64_t(u32At(b, at)) | std::uint64_t(u32At(b, at + 4)) << 32;
}

// The least length of an item of the shape in the forwarded form; 0 for an unknown shape.
int leastSize(int shape)
{
    switch (shape) {
    case 1:
    case 5:
        return kHeadSize + kPointerBody;
    case 2:
    case 3:
        return kHeadSize + kStrokeHead;
    case 4:
        return kHeadSize + kTextHead;
    default:
        // The head is demanded of an unknown shape too, because convert reads the owner at offsets
        // 1 to 4 whatever the kind.
        return kHeadSize;
    }
}

// Pointer marks belong to no page: convert leaves their file id and page at 0, and collect returns
// them for every page.
bool isPointer(std::uint8_t kind)
{
    return kind == 1 || kind == 5;
}

} // namespace

CNotationStore &CNotationStore::instance()
{
    static CNotationStore store;
    return store;
}

std::optional<CNotationStore::Item> CNotationStore::convert(const QByteArray &bytes)
{
    // Only the low four bits name the kind, so 0x12 is read as 2. Empty input counts as kind 0 and
    // then fails the length check.
    const int shape = bytes.isEmpty() ? 0 : std::uint8_t(bytes[0]) & 0x0F;
    if (bytes.size() < leastSize(shape)) {
        CLogger::instance().logf(L"Error : notation item too short, kind=%d, length=%d", shape, int(bytes.size()));
        return std::nullopt;
    }
    Item item;
    item.kind = std::uint8_t(shape);
    const std::uint32_t owner = u32At(bytes, 1);
    if (isPointer(item.kind)) {
        PaintPen pen;
        const int colourIndex = std::uint8_t(bytes[5]);
        // Indexes 1 to 5 pick palette entries 0 to 4; with another value the pen keeps its default
        // colour.
        if (colourIndex >= 1 && colourIndex <= 5)
            pen.colour = kPaintPalette[colourIndex - 1];
        pen.width = std::uint8_t(bytes[6]);
        pen.style = std::uint8_t(bytes[7]);
        pen.id = u32At(bytes, 8);
        item.shape = PaintObject(item.kind == 1 ? PaintObject::FreehandPen : PaintObject::ShapePen, owner, pen);
    } else if (item.kind == 2 || item.kind == 3) {
        item.page = u16At(bytes, 5);
        item.fileId = u64At(bytes, 11);
        PaintStroke stroke;
        stroke.id = u32At(bytes, 7);
        stroke.shapeKind = std::uint8_t(bytes[19]);
        stroke.zoneWidth = u16At(bytes, 20);
        stroke.zoneHeight = u16At(bytes, 22);
        // Each point takes four bytes, and a shorter rest is ignored: an item of 34 bytes yields
        // points at 24 and 28 and leaves its last two bytes unread.
        for (int at = kHeadSize + kStrokeHead; at + 4 <= bytes.size(); at += 4)
            stroke.addPoint(u32At(bytes, at));
        item.shape = PaintObject(owner, stroke);
    } else if (item.kind == 4) {
        item.page = u16At(bytes, 5);
        item.fileId = u64At(bytes, 11);
        TextNote note;
        note.id = u32At(bytes, 7);
        note.sizeIndex = std::uint8_t(bytes[19]);
        note.colourIndex = std::uint8_t(bytes[20]);
        note.extra = std::uint8_t(bytes[21]);
        // The corners are signed, so bytes FF FF mean -1, while the zone sizes below stay
        // unsigned.
        note.left = std::int16_t(u16At(bytes, 22));
        note.top = std::int16_t(u16At(bytes, 24));
        note.right = std::int16_t(u16At(bytes, 26));
        note.bottom = std::int16_t(u16At(bytes, 28));
        note.zoneWidth = u16At(bytes, 30);
        note.zoneHeight = u16At(bytes, 32);
        // An item of exactly 34 bytes gives an empty text.
        const std::wstring text = QString::fromUtf8(bytes.mid(kHeadSize + kTextHead)).toStdWString();
        note.setText(text.c_str(), int(text.size()));
        item.shape = PaintObject(owner, note);
    }
    return item;
}

void CNotationStore::add(const QByteArray &bytes)
{
    std::optional<Item> item = convert(bytes);
    if (!item)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_items.push_back(std::move(*item));
}

void CNotationStore::addAll(const std::vector<QByteArray> &items)
{
    // The lock is taken anew for each item, so another thread can see part of the batch; a dropped
    // item does not stop the ones after it.
    for (const QByteArray &item : items)
        add(item);
}

void CNotationStore::clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_items.clear();
}

void CNotationStore::removeDocument(std::uint64_t fileId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // With file id 0 this matches pointer marks as well as whiteboard items, since both carry that
    // id.
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [&](const Item &i) { return i.shape && i.fileId == fileId; }),
                  m_items.end());
}

void CNotationStore::removePage(std::uint64_t fileId, std::uint16_t page)
{
    // Pointer marks have page 0, so this check also keeps them out of the removal below.
    if (page == 0)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [&](const Item &i) { return i.shape && i.fileId == fileId && i.page == page; }),
                  m_items.end());
}

void CNotationStore::removeItem(std::uint64_t fileId, std::uint16_t page, std::uint32_t itemId)
{
    if (itemId == 0 || page == 0)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&](const Item &i) {
        // The shape is tested first because objectId is read through it.
        return i.shape && i.fileId == fileId && i.page == page && i.shape->objectId() == itemId;
    });
    if (found != m_items.end())
        m_items.erase(found);
}

bool CNotationStore::collect(std::uint64_t fileId, std::uint16_t page, std::vector<PaintObject> &out) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    bool appended = false;
    // out is not cleared, so the result tells only whether this call added something.
    for (const Item &i : m_items) {
        if (i.shape && (isPointer(i.kind) || (i.fileId == fileId && i.page == page))) {
            out.push_back(*i.shape);
            appended = true;
        }
    }
    return appended;
}

bool CNotationStore::pages(std::vector<std::uint16_t> &out) const
{
    out.clear();
    std::lock_guard<std::mutex> guard(m_lock);
    for (const Item &i : m_items) {
        // Strokes of kind 2 count whatever their file id, texts only with file id 0, and kind 3
        // not at all. The search of out keeps a page from being listed twice.
        if ((i.kind == 2 || (i.kind == 4 && i.fileId == 0))
            && std::find(out.begin(), out.end(), i.page) == out.end())
            out.push_back(i.page);
    }
    std::sort(out.begin(), out.end());
    return !out.empty();
}

int CNotationStore::count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return int(m_items.size());
}

} // namespace tessaly

#pragma once
// The room's notations (pointer marks, strokes and text notes) kept per document and page as the
// objects the drawing surfaces draw, in arrival order. One process-wide store; every operation
// holds its lock for the whole walk.
//
// An item is given as its bytes in the forwarded form (type 818): the 5-byte head (kind, owner),
// then the body: a pointer's 7 bytes; a stroke's 19-byte head and its points up to the end; a
// text's 29-byte head and its UTF-8 text up to the end.
#include "docs/PaintObject.h"

#include <QByteArray>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace tessaly {

class CNotationStore
{
public:
    static CNotationStore &instance();

    CNotationStore() = default;
    CNotationStore(const CNotationStore &) = delete;
    CNotationStore &operator=(const CNotationStore &) = delete;

    // Converts one item and appends it; an empty or short item is logged and dropped.
    void add(const QByteArray &item);
    void addAll(const std::vector<QByteArray> &items);
    void clear();
    void removeDocument(std::uint64_t fileId);
    // Page 0 changes nothing.
    void removePage(std::uint64_t fileId, std::uint16_t page);
    // Item id 0 or page 0 changes nothing; else the first match goes.
    void removeItem(std::uint64_t fileId, std::uint16_t page, std::uint32_t itemId);
    // Appends copies of every pointer mark and of every shape of the document's page; true when
    // it appended any.
    bool collect(std::uint64_t fileId, std::uint16_t page, std::vector<PaintObject> &out) const;
    // The pages holding whiteboard strokes or whiteboard texts, ascending, each once; true when
    // there are any.
    bool pages(std::vector<std::uint16_t> &out) const;
    int count() const;

private:
    struct Item
    {
        std::uint8_t kind = 0;
        std::uint64_t fileId = 0;
        std::uint16_t page = 0;
        std::optional<PaintObject> shape;
    };

    static std::optional<Item> convert(const QByteArray &item);

    mutable std::mutex m_lock;
    std::vector<Item> m_items;
};

} // namespace tessaly

// The notation store: forwarded (818) and listed (819) items into drawing objects, kept per
// document and page, collected, paged and removed.
#include "docs/CNotationStore.h"
#include "protocol/CProtocolMgr.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace tessaly;

namespace {

// Little-endian writer for the fixtures, laid out as the notation records are.
struct Bytes
{
    QByteArray b;
    Bytes &u8(unsigned v)
    {
        b.append(char(v));
        return *this;
    }
    Bytes &u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8 & 0xFF); }
    Bytes &u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes &u64(std::uint64_t v) { return u32(std::uint32_t(v)).u32(std::uint32_t(v >> 32)); }
    Bytes &raw(const QByteArray &more)
    {
        b.append(more);
        return *this;
    }
};

// The items of a notation list (type 819) as the client takes them: read by the protocol client's
// reader of the reply, then in the forwarded form the store is given.
std::vector<QByteArray> listedItems(const QByteArray &payload)
{
    std::vector<QByteArray> items;
    for (const NotationItem &item :
         CProtocolMgr::notationList(reinterpret_cast<const std::uint8_t *>(payload.constData()), int(payload.size()))) {
        const std::vector<std::uint8_t> bytes = toForwardBytes(item);
        items.emplace_back(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
    }
    return items;
}

QByteArray pointer(unsigned kind, std::uint32_t owner, unsigned colourIndex, unsigned size, unsigned mode,
                   std::uint32_t id)
{
    return Bytes().u8(kind).u32(owner).u8(colourIndex).u8(size).u8(mode).u32(id).b;
}

// The 5-byte head and the 14 bytes of place: page, item id, document.
Bytes place(unsigned kind, std::uint32_t owner, std::uint16_t page, std::uint32_t id, std::uint64_t doc)
{
    Bytes out;
    out.u8(kind).u32(owner).u16(page).u32(id).u64(doc);
    return out;
}

QByteArray strokePoints(const std::vector<std::pair<int, int>> &points)
{
    Bytes out;
    for (auto p : points)
        out.u16(std::uint16_t(p.first)).u16(std::uint16_t(p.second));
    return out.b;
}

QByteArray stroke(unsigned kind, std::uint32_t owner, std::uint16_t page, std::uint32_t id, std::uint64_t doc,
                  const std::vector<std::pair<int, int>> &points = {{10, 20}})
{
    return place(kind, owner, page, id, doc).u8(1).u16(800).u16(600).raw(strokePoints(points)).b;
}

QByteArray text(std::uint32_t owner, std::uint16_t page, std::uint32_t id, std::uint64_t doc, const QString &t = "note")
{
    return place(0x14, owner, page, id, doc)
        .u8(2).u8(3).u8(0)
        .u16(std::uint16_t(-5)).u16(7).u16(300).u16(40)
        .u16(1024).u16(768)
        .raw(t.toUtf8())
        .b;
}

class NotationStoreTest : public ::testing::Test
{
protected:
    CNotationStore store;
    std::vector<PaintObject> collect(std::uint64_t doc, std::uint16_t page)
    {
        std::vector<PaintObject> out;
        store.collect(doc, page, out);
        return out;
    }
};

TEST_F(NotationStoreTest, PointerColoursComeFromThePalette)
{
    struct Case
    {
        unsigned kind, index;
        std::uint32_t colour;
        std::uint8_t shapeKind;
    } cases[] = {{1, 3, 0xFF33BB44, PaintObject::FreehandPen}, {1, 1, 0xFFFF5522, PaintObject::FreehandPen},
                 {5, 5, 0xFF000000, PaintObject::ShapePen},    {1, 0, 0xFF000000, PaintObject::FreehandPen},
                 {5, 6, 0xFF000000, PaintObject::ShapePen},    {0x21, 4, 0xFF0099FF, PaintObject::FreehandPen}};
    for (const Case &c : cases) {
        store.clear();
        store.add(pointer(c.kind, 77, c.index, 6, 1, 0xA0B0C0D0));
        const auto objects = collect(0, 1);
        ASSERT_EQ(objects.size(), 1u) << c.kind << "/" << c.index;
        EXPECT_EQ(objects[0].kind(), c.shapeKind);
        EXPECT_EQ(objects[0].owner(), 77u);
        ASSERT_TRUE(objects[0].pen());
        EXPECT_EQ(objects[0].pen()->colour, c.colour) << c.kind << "/" << c.index;
        EXPECT_EQ(objects[0].pen()->width, 6);
        EXPECT_EQ(objects[0].pen()->style, 1);
        EXPECT_EQ(objects[0].pen()->id, 0xA0B0C0D0u);
    }
}

TEST_F(NotationStoreTest, ForwardedStrokeAndTextBecomeShapesOfTheirPage)
{
    // Kind 0x12: only the low four bits count.
    store.add(stroke(0x12, 9, 3, 41, 0, {{10, 20}, {-4, 50}, {30, -8}}));
    store.add(text(9, 3, 42, 0, QString::fromUtf8("它's a note")));
    store.add(stroke(0x13, 9, 2, 43, 0x1122334455667788ull));

    const auto page3 = collect(0, 3);
    ASSERT_EQ(page3.size(), 2u);
    const PaintStroke *s = page3[0].stroke();
    ASSERT_TRUE(s);
    EXPECT_EQ(page3[0].kind(), PaintObject::Stroke);
    EXPECT_EQ(page3[0].owner(), 9u);
    EXPECT_EQ(s->id, 41u);
    EXPECT_EQ(s->shapeKind, 1);
    EXPECT_EQ(s->zoneWidth, 800);
    EXPECT_EQ(s->zoneHeight, 600);
    ASSERT_EQ(s->points.size(), 3u);
    EXPECT_EQ(s->points[1], PaintStroke::packPoint(-4, 50));
    EXPECT_EQ(s->minX, -4);
    EXPECT_EQ(s->maxX, 30);
    EXPECT_EQ(s->minY, -8);
    EXPECT_EQ(s->maxY, 50);

    const TextNote *n = page3[1].note();
    ASSERT_TRUE(n);
    EXPECT_EQ(page3[1].kind(), PaintObject::Note);
    EXPECT_EQ(n->id, 42u);
    EXPECT_EQ(n->sizeIndex, 2);
    EXPECT_EQ(n->colourIndex, 3);
    EXPECT_EQ(n->left, -5);
    EXPECT_EQ(n->top, 7);
    EXPECT_EQ(n->right, 300);
    EXPECT_EQ(n->bottom, 40);
    EXPECT_EQ(n->zoneWidth, 1024);
    EXPECT_EQ(n->zoneHeight, 768);
    EXPECT_EQ(n->text.toQString(), QString::fromUtf8("它's a note"));
    EXPECT_EQ(n->length(), 10);

    const auto docPage = collect(0x1122334455667788ull, 2);
    ASSERT_EQ(docPage.size(), 1u);
    EXPECT_EQ(docPage[0].stroke()->id, 43u);
    EXPECT_TRUE(collect(0x1122334455667788ull, 3).empty());
}

TEST_F(NotationStoreTest, CollectCopiesDeeplyAndAlwaysIncludesPointers)
{
    store.add(pointer(1, 5, 2, 4, 0, 1));
    store.add(stroke(0x12, 5, 1, 2, 0));
    // A page without marks still gets every pointer.
    auto objects = collect(99, 7);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_TRUE(objects[0].pen());
    // Changing a copy leaves the store as it was.
    objects = collect(0, 1);
    ASSERT_EQ(objects.size(), 2u);
    objects[1].stroke()->points.clear();
    EXPECT_EQ(collect(0, 1)[1].stroke()->points.size(), 1u);
    // An out list keeps what it held.
    std::vector<PaintObject> out(1);
    EXPECT_TRUE(store.collect(0, 1, out));
    EXPECT_EQ(out.size(), 3u);
    store.clear();
    EXPECT_FALSE(store.collect(0, 1, out));
}

TEST_F(NotationStoreTest, PagesOfWhiteboardStrokesAndTexts)
{
    std::vector<std::uint16_t> pages{99};
    EXPECT_FALSE(store.pages(pages));
    EXPECT_TRUE(pages.empty());

    store.add(stroke(0x12, 1, 3, 1, 10));
    store.add(stroke(0x12, 1, 1, 2, 10));
    store.add(stroke(0x12, 1, 2, 3, 20));
    store.add(stroke(0x12, 1, 3, 4, 10));
    store.add(stroke(0x13, 1, 8, 5, 10)); // document strokes do not count
    store.add(text(1, 6, 6, 0));          // a whiteboard text counts
    store.add(text(1, 9, 7, 10));         // a document text does not
    ASSERT_TRUE(store.pages(pages));
    EXPECT_EQ(pages, (std::vector<std::uint16_t>{1, 2, 3, 6}));
}

TEST_F(NotationStoreTest, RemovalsByItemPageAndDocument)
{
    store.add(pointer(1, 1, 1, 2, 0, 500));
    store.add(stroke(0x12, 1, 1, 11, 0));
    store.add(stroke(0x12, 1, 1, 12, 0));
    store.add(stroke(0x12, 1, 1, 12, 0)); // a second item with the same id
    store.add(stroke(0x13, 1, 2, 13, 77));
    store.add(text(1, 2, 14, 77));
    store.add(stroke(0x13, 1, 3, 15, 77));
    store.add(QByteArray("\x07\x01\x00\x00\x00", 5)); // an unknown kind: kept without a shape
    ASSERT_EQ(store.count(), 8);

    // Page 0 and item id 0 change nothing.
    store.removePage(77, 0);
    store.removeItem(0, 1, 0);
    store.removeItem(0, 0, 11);
    EXPECT_EQ(store.count(), 8);

    // Only the first match of an item id goes.
    store.removeItem(0, 1, 12);
    EXPECT_EQ(store.count(), 7);
    EXPECT_EQ(collect(0, 1).size(), 3u);
    // A text is matched by its own id.
    store.removeItem(77, 2, 14);
    EXPECT_EQ(collect(77, 2).size(), 2u); // the pointer and the stroke

    store.removePage(77, 2);
    EXPECT_EQ(collect(77, 2).size(), 1u);
    EXPECT_EQ(collect(77, 3).size(), 2u);
    store.removeDocument(77);
    EXPECT_EQ(collect(77, 3).size(), 1u);
    // The whiteboard's page 1 and the pointer are untouched; so is the shapeless item.
    EXPECT_EQ(collect(0, 1).size(), 3u);
    EXPECT_EQ(store.count(), 4);
    store.clear();
    EXPECT_EQ(store.count(), 0);
}

TEST_F(NotationStoreTest, ShortItemsAreDroppedAndTheListIsReadUpToItsFirstBadItem)
{
    store.add(QByteArray());
    store.add(pointer(1, 1, 1, 2, 0, 5).left(11));
    store.add(stroke(0x12, 1, 1, 2, 0).left(23));
    store.add(text(1, 1, 2, 0, "x").left(33));
    EXPECT_EQ(store.count(), 0);

    // A stroke with no points and a text with no text are whole items.
    store.add(stroke(0x12, 1, 1, 2, 0, {}));
    store.add(text(1, 1, 3, 0, ""));
    EXPECT_EQ(store.count(), 2);
}

// The room's list (type 819): counted points and texts, into the same shapes by page.
TEST_F(NotationStoreTest, ListedItemsBecomeTheSameShapes)
{
    const QByteArray listedStroke = place(0x12, 4, 2, 21, 0).u8(3).u16(640).u16(480).u16(2).raw(strokePoints({{1, 2}, {3, 4}})).b;
    const QByteArray noteText = QString::fromUtf8("两 words").toUtf8();
    const QByteArray listedText = place(0x14, 4, 5, 22, 0)
                                      .u8(1).u8(0).u8(0)
                                      .u16(1).u16(2).u16(3).u16(4)
                                      .u16(640).u16(480)
                                      .u16(std::uint16_t(noteText.size()))
                                      .raw(noteText)
                                      .b;
    const QByteArray listedPointer = pointer(5, 4, 2, 3, 0, 23);
    const QByteArray payload = listedStroke + listedPointer + listedText;

    const std::vector<QByteArray> items = listedItems(payload);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], place(0x12, 4, 2, 21, 0).u8(3).u16(640).u16(480).raw(strokePoints({{1, 2}, {3, 4}})).b);
    store.addAll(items);

    std::vector<std::uint16_t> pages;
    ASSERT_TRUE(store.pages(pages));
    EXPECT_EQ(pages, (std::vector<std::uint16_t>{2, 5}));
    const auto page2 = collect(0, 2);
    ASSERT_EQ(page2.size(), 2u);
    EXPECT_EQ(page2[0].stroke()->points.size(), 2u);
    EXPECT_EQ(page2[0].stroke()->shapeKind, 3);
    EXPECT_EQ(page2[1].kind(), PaintObject::ShapePen);
    const auto page5 = collect(0, 5);
    ASSERT_EQ(page5.size(), 2u);
    EXPECT_EQ(page5[1].note()->text.toQString(), QString::fromUtf8("两 words"));

    // An unknown shape or a cut item ends the list; what came before stays. A text cut short
    // inside its count stays as a text without text.
    EXPECT_EQ(listedItems(listedPointer + QByteArray("\x06\0\0\0\0", 5) + listedPointer).size(), 1u);
    EXPECT_EQ(listedItems(listedPointer + listedStroke.left(listedStroke.size() - 1)).size(), 1u);
    EXPECT_EQ(listedItems(listedPointer + listedText.left(35)).size(), 2u);
    EXPECT_EQ(listedItems(QByteArray("\x01\x02", 2)).size(), 0u);
    EXPECT_TRUE(listedItems(QByteArray()).empty());
}

// Arbitrary bytes, whole or cut anywhere, are read without reading past them.
TEST_F(NotationStoreTest, ArbitraryBytesNeverReadPastTheirEnd)
{
    std::mt19937 random(818819);
    const QByteArray seeds[] = {pointer(1, 1, 1, 2, 0, 5), stroke(0x12, 1, 1, 2, 0, {{1, 1}, {2, 2}}),
                                text(1, 1, 2, 0, "abc"),
                                place(0x14, 1, 1, 1, 0).u8(0).u8(0).u8(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(60000).b};
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = seeds[round % 4];
        const int flips = int(random() % 4);
        for (int i = 0; i < flips && !bytes.isEmpty(); ++i)
            bytes[int(random() % unsigned(bytes.size()))] = char(random());
        bytes = bytes.left(int(random() % unsigned(bytes.size() + 1)));
        // As a list and as one item.
        store.addAll(listedItems(bytes));
        store.add(bytes);
    }
    std::vector<std::uint16_t> pages;
    store.pages(pages);
    std::vector<PaintObject> out;
    store.collect(0, 1, out);
    SUCCEED();
}

TEST_F(NotationStoreTest, DrawingOrderByObjectId)
{
    PaintStroke s;
    s.id = 5;
    TextNote n;
    n.id = 3;
    PaintPen p;
    p.id = 0;
    const PaintObject stroke5(1, s), note3(1, n), pen0(PaintObject::FreehandPen, 1, p), none;
    EXPECT_TRUE(notationOrder(note3, stroke5));
    EXPECT_FALSE(notationOrder(stroke5, note3));
    EXPECT_TRUE(notationOrder(pen0, note3));
    EXPECT_TRUE(notationOrder(none, stroke5)); // another kind counts 0 on the left
    EXPECT_FALSE(notationOrder(pen0, none));   // and is never greater on the right
}

TEST_F(NotationStoreTest, ConcurrentAddsAndReadsKeepEveryItem)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 250; ++i) {
                store.add(stroke(0x12, 1, std::uint16_t(t + 1), std::uint32_t(i + 1), 0));
                std::vector<PaintObject> out;
                store.collect(0, std::uint16_t(t + 1), out);
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(store.count(), 1000);
    EXPECT_EQ(collect(0, 2).size(), 250u);
}

} // namespace

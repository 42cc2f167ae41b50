// Notation items as the protocol client posts them go into the notation store in their
// forwarded form and come out as the shapes of their document's page.
#include "protocol/ProtocolRecords.h"

#include "docs/CNotationStore.h"

#include "ProtocolTestSupport.h"

using namespace tessaly;

namespace {

// Builds a stroke, a text and a pen item by hand, turns them into bytes with toForwardBytes, adds
// those to a notation store and reads the shapes back by document and page. The byte lengths are
// checked before the store sees them, so a layout error shows up apart from a parsing error.
// bytesOf copies the vector into a QByteArray, so the result outlives the local vector.
QByteArray bytesOf(const NotationItem &item)
{
    const std::vector<std::uint8_t> bytes = toForwardBytes(item);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

TEST(NotationHandOver, PostedItemsBecomeTheShapesOfTheirPage)
{
    tessalytest::useProgramDataFolder();
    NotationItem stroke;
    stroke.head = {0x13, 1001};
    stroke.stroke.place = {4, 7, 0x55};
    stroke.stroke.style = {1, 800, 600};
    stroke.points = {0x00100020u, 0x00300040u, 0x00500060u};
    NotationItem text;
    text.head = {0x14, 1001};
    text.text.place = {4, 8, 0x55};
    text.textValue = L"批注";
    NotationItem pen;
    pen.head = {0x01, 1001};
    pen.pointer = {2, 3, 0, 9};
    // 5 head bytes, 19 of StrokeHead and three points of 4 bytes; the text below has 5 + 29 before
    // its characters, the pen 5 + 7.
    EXPECT_EQ(bytesOf(stroke).size(), 24 + 12);
    EXPECT_EQ(bytesOf(text).size(), 34 + 6);
    EXPECT_EQ(bytesOf(pen).size(), 12);

    CNotationStore store;
    for (const NotationItem *item : {&stroke, &text, &pen})
        store.add(bytesOf(*item));
    std::vector<PaintObject> shapes;
    ASSERT_TRUE(store.collect(0x55, 4, shapes));
    int strokes = 0, notes = 0;
    for (const PaintObject &shape : shapes) {
        if (const PaintStroke *s = shape.stroke()) {
            ++strokes;
            EXPECT_EQ(s->points, stroke.points);
        }
        if (const TextNote *n = shape.note()) {
            ++notes;
            EXPECT_EQ(n->text, CString(L"批注"));
        }
    }
    // The pen was added too but must not count as a stroke here.
    EXPECT_EQ(strokes, 1);
    EXPECT_EQ(notes, 1);
    std::vector<PaintObject> other;
    store.collect(0x55, 5, other);
    for (const PaintObject &shape : other)
        EXPECT_EQ(shape.stroke(), nullptr) << "another page holds no stroke of page 4";
}

} // namespace

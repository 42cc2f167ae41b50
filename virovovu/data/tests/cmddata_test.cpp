/*
 * Pins the binary form of a command and how it holds its stroke records. Commands go through write
 * and read, here returning the stream status, since a command has no refusal mark to ask for. The
 * cases cover exact bytes, what a round trip keeps or leaves out, and input whose counts or length
 * do not add up.
 */
#include "data/CmdData.h"

#include "TestSupport.h"

#include <QDataStream>

#include <gtest/gtest.h>

namespace {

QByteArray write(const CmdData &cmd)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << &cmd;
    return bytes;
}

QDataStream::Status read(const QByteArray &bytes, CmdData *cmd)
{
    QDataStream in(bytes);
    in >> cmd;
    return in.status();
}

BrushDataPtr stroke(int strokeId, int x)
{
    BrushDataPtr b(new BrushData);
    b->setStrokeId(strokeId);
    b->appendPoint(Point(x, x + 1));
    b->setFlags(FlagDrawn);
    return b;
}

} // namespace

TEST(CmdDataTest, DeleteCommandHasGoldenBytes)
{
    CmdData cmd;
    cmd.setType(CmdDelete);
    cmd.setPageId(2);
    cmd.setStrokeIds({9});
    cmd.setFlag(CmdFlagDelete);
    // In order: page id, number of ids, the id 9, the flag byte, number of records. The type is
    // not among them.
    EXPECT_EQ(write(cmd).toHex(), QByteArray("00000002" "00000001" "00000009" "02" "00000000"));
}

TEST(CmdDataTest, RoundTripShareNothingButContent)
{
    CmdData cmd;
    cmd.setUserId(5);
    cmd.setDocId(QStringLiteral("doc"));
    cmd.setType(CmdMove);
    cmd.setPageId(-1);
    cmd.setStrokeIds({1, 2});
    // A second call adds to the ids, giving 1, 2, 3, whereas reading replaces them: the 99 set on
    // the target below is gone afterwards.
    cmd.setStrokeIds({3});
    cmd.setStrokes({stroke(1, 10), stroke(2, 20)});

    CmdData back;
    back.setStrokeIds({99});
    ASSERT_EQ(read(write(cmd), &back), QDataStream::Ok);
    EXPECT_EQ(back.pageId(), -1);
    EXPECT_EQ(back.strokeIds(), (QList<int>{1, 2, 3}));
    ASSERT_EQ(back.strokes().size(), 2);
    EXPECT_TRUE(*back.strokes().at(1) == *cmd.strokes().at(1));
    EXPECT_NE(back.strokes().at(1).data(), cmd.strokes().at(1).data());
    // The carrying message holds these.
    EXPECT_EQ(back.userId(), 0);
    EXPECT_TRUE(back.docId().isNull());
    EXPECT_EQ(back.type(), 0);
}

TEST(CmdDataTest, CopySharesRecords)
{
    CmdData cmd;
    cmd.setStrokes({stroke(1, 1)});
    const CmdData copy = cmd;
    // Copying a command copies pointers, so a stroke changed through one copy changes in the
    // other.
    EXPECT_EQ(copy.strokes().first().data(), cmd.strokes().first().data());
}

TEST(CmdDataTest, CountsBeyondRemainingBytesAreRefused)
{
    qortest::LogCapture log;
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *logged;
    };
    // The third case is the closest: two records are announced but the 56 bytes of one default
    // record follow, so the first could be read and the second could not. The other two announce
    // counts far beyond the few bytes left.
    const Case cases[] = {
        {"ids", QByteArray::fromHex("00000001" "fffffff0" "00" "00000000"), "4294967280 stroke ids announced"},
        {"records", QByteArray::fromHex("00000001" "00000000" "00" "7fffffff"), "2147483647 records announced"},
        {"a record too many", QByteArray::fromHex("00000001" "00000000" "00" "00000002") + [] {
             QByteArray b;
             QDataStream out(&b, QIODevice::WriteOnly);
             BrushData brush;
             out << &brush;
             return b;
         }(), "2 records announced"},
    };
    for (const Case &c : cases) {
        log.clear();
        CmdData cmd;
        EXPECT_NE(read(c.bytes, &cmd), QDataStream::Ok) << c.name;
        EXPECT_LE(cmd.strokes().size(), 1) << c.name;
        // Told in the library's own line form, like every other line it writes.
        const QStringList lines = log.messagesWith(QString::fromLatin1(c.logged));
        ASSERT_EQ(lines.size(), 1) << c.name;
        EXPECT_TRUE(lines.first().startsWith(QLatin1String("[virovovu],data/CmdData.cpp,"))) << c.name;
    }
}

TEST(CmdDataTest, EveryTruncationIsAnError)
{
    CmdData cmd;
    cmd.setStrokeIds({4, 5});
    cmd.setFlag(CmdFlagClear);
    cmd.setStrokes({stroke(4, 1)});
    const QByteArray bytes = write(cmd);
    qortest::LogCapture log;
    // Stops one byte short of the full length, which reads without error.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        CmdData back;
        EXPECT_NE(read(bytes.left(cut), &back), QDataStream::Ok) << "cut at " << cut;
    }
}

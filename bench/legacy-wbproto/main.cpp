// Measures a 10,000-point VirovovuMouseMsg_C2S serialized and parsed through the body parse
// helper, beside plain SerializeToArray/ParseFromArray and the whiteboard's binary form of the
// same stroke; and 1 MiB of mixed text (ASCII, CJK, surrogate pairs) through the UTF-16/UTF-8
// helpers beside QString::toUtf8/fromUtf8. The table at the end gives each ratio.
#include "../common/BenchMain.h"
#include "../common/RatioReporter.h"
#include "ParseBody.h"
#include "client_packet_virovovu.pb.h"
#include "data/BrushData.h"
#include "parlo/WireText.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QString>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Both stroke builders loop to this count, so the message and the record carry equally many points
// and their times can be set side by side.
constexpr int Points = 10000;

ClientPacketVirovovu::VirovovuMouseMsg_C2S strokeMessage()
{
    ClientPacketVirovovu::VirovovuMouseMsg_C2S message;
    message.set_uid(1234567);
    message.set_cid(987654321);
    message.set_page_type_id("bench-doc:1");
    ClientPacketVirovovu::BrushData *brush = message.mutable_brush_data();
    brush->set_uid(1234567);
    brush->set_page_type_id("bench-doc:1");
    brush->set_page_id(1);
    brush->set_id(42);
    brush->set_brush_status(7);
    brush->set_area_width(1280);
    brush->set_area_height(720);
    // The literal is above the largest int32_t, so it is cast by hand; the 32 bits stay as they
    // are and read as -3014656.
    brush->mutable_pen()->set_color(int32_t(0xFFD20000u));
    brush->mutable_pen()->set_type(1);
    brush->mutable_pen()->set_rude(3);
    brush->set_show_flag(1);
    brush->set_upload_texture(true);
    // The count is a field of its own beside the repeated points, so it has to follow the loop
    // below.
    brush->set_point_cnt(Points);
    for (int i = 0; i < Points; ++i) {
        ClientPacketVirovovu::Point *p = brush->add_point();
        // The remainders keep the points inside the 1280 x 720 area set above: i = 1280 gives x =
        // 0 and y = 8960 % 720 = 320.
        p->set_x(i % 1280);
        p->set_y((i * 7) % 720);
        p->set_interval(16);
    }
    return message;
}

// Carries the same user, stroke id, area, points and intervals as strokeMessage(), so that the two
// forms are compared on one stroke.
BrushDataPtr strokeRecord()
{
    BrushDataPtr brush(new BrushData);
    Pen pen;
    pen.type = PenPen;
    pen.size = 3;
    brush->setPen(pen);
    brush->setDocId(QStringLiteral("bench-doc"));
    brush->setUserId(1234567);
    brush->setStrokeId(42);
    brush->setAreaWidth(1280);
    brush->setAreaHeight(720);
    brush->setFlag(FlagDrawn, true);
    QList<Point> list;
    for (int i = 0; i < Points; ++i)
        list.append(Point(i % 1280, (i * 7) % 720, 16));
    brush->appendPoints(list);
    return brush;
}

void strokeHelper(benchmark::State &state)
{
    const auto message = strokeMessage();
    // SerializeToArray() needs at least ByteSizeLong() bytes. The message is const, so one buffer
    // sized before the loop fits all rounds.
    std::vector<char> buffer(message.ByteSizeLong());
    for (auto _ : state) {
        message.SerializeToArray(buffer.data(), int(buffer.size()));
        ClientPacketVirovovu::VirovovuMouseMsg_C2S parsed;
        // Apart from this call the loop is the same as strokePlain's, so the ratio of the two
        // shows what the helper costs.
        const bool ok = ClientProto::parseBody(parsed, buffer.data(), buffer.size());
        benchmark::DoNotOptimize(ok);
    }
    // A round writes the body and reads it back, but its bytes are counted once.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}

void strokePlain(benchmark::State &state)
{
    const auto message = strokeMessage();
    std::vector<char> buffer(message.ByteSizeLong());
    for (auto _ : state) {
        message.SerializeToArray(buffer.data(), int(buffer.size()));
        ClientPacketVirovovu::VirovovuMouseMsg_C2S parsed;
        const bool ok = parsed.ParseFromArray(buffer.data(), int(buffer.size()));
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}

void strokeBinaryForm(benchmark::State &state)
{
    const BrushDataPtr brush = strokeRecord();
    qint64 bytes = 0;
    for (auto _ : state) {
        // A new array per round, so its growth is part of the time; the protobuf runs write into a
        // buffer sized beforehand.
        QByteArray out;
        {
            QDataStream stream(&out, QIODevice::WriteOnly);
            stream << brush.data();
        }
        QDataStream in(out);
        BrushData read;
        in >> &read;
        benchmark::DoNotOptimize(read.pointCount());
        bytes += out.size();
    }
    state.SetBytesProcessed(bytes);
}

// 1 MiB of UTF-8: ASCII words, CJK and emoji in turn.
std::u16string mixedText()
{
    std::u16string text;
    // Parentheses make four equal characters; braces would make a string of the two values. The
    // surrogates must stay next to each other to form one character.
    const std::u16string pieces[] = {u"whiteboard ", std::u16string(4, char16_t(0x4E2D)),
        std::u16string{char16_t(0xD83D), char16_t(0xDE00)}, u" page 12 "};
    std::size_t utf8Bytes = 0;
    // A turn through the pieces adds 11 + 12 + 4 + 9 = 36 bytes of UTF-8, so the loop ends after
    // 29,128 turns with 1,048,608 bytes, 32 past the mark.
    while (utf8Bytes < (1u << 20)) {
        for (const auto &piece : pieces) {
            text += piece;
            std::string utf8;
            parlo::wstringToUtf8(piece, utf8);
            utf8Bytes += utf8.size();
        }
    }
    return text;
}

void textHelpers(benchmark::State &state)
{
    const std::u16string text = mixedText();
    // Both strings outlive the rounds and are handed to the helpers again each time.
    std::string utf8;
    std::u16string back;
    for (auto _ : state) {
        parlo::wstringToUtf8(text, utf8);
        parlo::utf8ToWstring(utf8, back);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(utf8.size()));
}

void textQt(benchmark::State &state)
{
    const std::u16string source = mixedText();
    // The conversion from UTF-16 is done before the loop, so the rounds time just toUtf8() and
    // fromUtf8().
    const QString text = QString::fromUtf16(source.data(), int(source.size()));
    QByteArray utf8;
    for (auto _ : state) {
        utf8 = text.toUtf8();
        const QString back = QString::fromUtf8(utf8);
        benchmark::DoNotOptimize(back.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(utf8.size()));
}

} // namespace

// The function names become the benchmark names, and the table in main() refers to them by those
// strings; rename both together.
BENCHMARK(strokeHelper);
BENCHMARK(strokePlain);
BENCHMARK(strokeBinaryForm);
BENCHMARK(textHelpers);
BENCHMARK(textQt);

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    return qorbench::runWithRatios({
        {"strokeHelper", "strokePlain", "", "time; the helper adds only dropping unknown fields"},
        {"strokeHelper", "strokeBinaryForm", "", "time against the whiteboard's binary form"},
        {"textHelpers", "textQt", "", "time for 1 MiB both ways"},
    });
}

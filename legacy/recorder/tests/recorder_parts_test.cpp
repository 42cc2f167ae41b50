// The recorder's parts on their own: the profile text, the ring buffer, the mixing limiter, the
// frame source and its timer, and the frame path's size rule.
#include "CtsBuffer.h"
#include "CxMMCapture.h"
#include "CxDataSourceFilter.h"
#include "CxNullIP.h"
#include "CxRecorder.h"
#include "CxWndCapMgr.h"
#include "RecorderLog.h"
#include "WmvProfile.h"

#include "PulseAudioDaemon.h"
#include "win32/LastError.h"

#include "win32/msg/Messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// The log (opened when the program loaded) and the graph dump go to a folder of the test's own.
class LogFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The program's own log is closed first, the variable is changed next and the log is
        // opened last. In any other order the open log would go on writing to its old place, and
        // the tests that read the log back would look in the wrong folder.
        recorder::closeLog();
        qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
        recorder::openLog();
    }
    // The log is closed while m_dir still exists; the folder and its files go only when googletest
    // later deletes this object.
    void TearDown() override { recorder::closeLog(); }

private:
    QTemporaryDir m_dir;
};
// The variable exists only so that the registration runs during static initialisation, before the
// tests start. Googletest owns the object from then on and deletes it itself.
const auto *const g_logFolder = ::testing::AddGlobalTestEnvironment(new LogFolder);

// Counts matches that do not overlap: after a hit the search goes on behind it, so "aa" is found
// twice in "aaaa". The text looked for must not be empty, since the search moves on by its size.
int count(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// A sink that keeps the times of the samples it receives.
class SampleSink final : public CBaseFilter
{
public:
    SampleSink() : CBaseFilter("SampleSink", &m_lockObject, GUID_NULL), m_pin(this) {}
    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }

    // Holds its own copy of the picture, because a media sample's buffer goes back to its
    // allocator for reuse after Receive.
    struct Sample
    {
        REFERENCE_TIME start, stop;
        std::vector<BYTE> data;
    };
    // Guards samples: Receive fills the list while the graph runs, and the test reads it from its
    // own thread.
    std::mutex mutex;
    std::vector<Sample> samples;

private:
    class Pin final : public CBaseInputPin
    {
    public:
        explicit Pin(SampleSink *owner) : CBaseInputPin("SinkPin", owner, &owner->m_lockObject, nullptr, L"In"), m_owner(owner) {}
        // Any video type is taken whatever its subtype or size, so the format of a connection is
        // left to the source.
        HRESULT CheckMediaType(const CMediaType *type) override
        {
            return type->majortype == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
        }
        HRESULT Receive(IMediaSample *sample) override
        {
            // A start of -1 can't be mistaken for a real first sample: if GetTime filled nothing
            // in, the test's check for a start of 0 would fail.
            REFERENCE_TIME start = -1, stop = 0;
            sample->GetTime(&start, &stop);
            BYTE *data = nullptr;
            sample->GetPointer(&data);
            std::lock_guard<std::mutex> lock(m_owner->mutex);
            m_owner->samples.push_back({start, stop, std::vector<BYTE>(data, data + sample->GetActualDataLength())});
            return S_OK;
        }

    private:
        SampleSink *m_owner;
    };
    // Declared before m_pin because members are built in this order and the pin's constructor is
    // handed the address of this lock.
    CCritSec m_lockObject;
    Pin m_pin;
};

// A timer that only counts its ticks: a clock of the same kind as the one under test, so that
// "nothing came in n of its periods" is waited for by ticks, not by time.
class CountingTimer : public CxMMTimer
{
public:
    int OnTimer() override
    {
        ++ticks;
        return 0;
    }
    // Atomic because the timer callback counts while the test thread polls the value.
    std::atomic<int> ticks{0};
};

// Lets n periods of a timer with this period pass.
bool periodsPass(UINT periodMs, int n)
{
    CountingTimer reference;
    // The 30 seconds are only a ceiling for a stalled machine; normally the wait ends with the nth
    // tick. False means that the timer did not start or the ticks did not come, so callers assert
    // the result instead of taking silence as proof.
    return reference.Start(periodMs, 5) && QTest::qWaitFor([&] { return reference.ticks >= n; }, 30000);
}

// I420 has a full-size brightness plane and two colour planes of a quarter of its size, which
// makes 12 bits a pixel: 640 x 480 takes 460800 bytes, and 4 x 2 takes 12.
BITMAPINFOHEADER i420Header(int width, int height)
{
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 12;
    h.biCompression = makeFourcc('I', '4', '2', '0');
    return h;
}

} // namespace

// Frame times are in units of 100 ns, cut down to whole hundreds: 10000000 / 15 is 666666, written
// as 666600, and 10000000 / 7 is 1428571, written as 1428500. A rate of 0 gives the same time as 1
// frame per second.
TEST(WmvProfile, PlaceholdersTakeTheRecordingsValues)
{
    const struct
    {
        int frameRate;
        const char *frameTime;
    } rates[] = {{20, "500000"}, {15, "666600"}, {30, "333300"}, {7, "1428500"}, {0, "10000000"}};
    for (const auto &r : rates) {
        const std::string text = recorder::wmvProfileText(1024, 768, 1024, r.frameRate);
        EXPECT_EQ(count(text, std::string("avgtimeperframe=\"") + r.frameTime + "\""), 1) << r.frameRate;
        // The bit rate argument of 1024 appears multiplied by 1000. The quotes are part of the
        // search, so "1024000" is not counted among the plain "1024" values below, and a bit rate
        // left unscaled would push that count above 3.
        EXPECT_EQ(count(text, "\"1024000\""), 2);
        EXPECT_EQ(count(text, "\"1024\""), 3); // source and target rectangles and the bitmap header
        EXPECT_EQ(count(text, "\"768\""), 3);
        EXPECT_EQ(count(text, "{_MY_"), 0);
    }
    // Month, day and time are padded to two digits, as 2 becomes 02.
    EXPECT_EQ(recorder::producedTime(2024, 2, 3, 9, 5, 7), L"produced time--2024:02:03 09:05:07");
    std::string text = "a{X}b{X}";
    // The replacement contains the pattern itself, so the search must go on behind the inserted
    // text. Searching the inserted text again would never come to an end.
    recorder::replaceAll(text, "{X}", "{X}{X}");
    EXPECT_EQ(text, "a{X}{X}b{X}{X}");
}

// A write takes what fits and returns that count, so a short count is the sign that bytes were
// dropped. A read likewise returns at most what is stored.
TEST(CtsBuffer, DropsWhatDoesNotFitAndReadsAcrossTheWrap)
{
    CtsBuffer ring(400);
    std::vector<unsigned char> in(500);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(ring.Write(300, in.data()), 300);
    EXPECT_EQ(ring.Write(500, in.data()), 100); // 100 bytes free
    EXPECT_EQ(ring.Write(10, in.data()), 0);    // full
    std::vector<unsigned char> out(400);
    // 300 and then 100 bytes were stored, both from the start of in. Reading 350 takes the first
    // run and 50 bytes of the second, which leaves in[50] to in[99] at the very end of the ring.
    EXPECT_EQ(ring.Read(350, out.data()), 350);
    EXPECT_EQ(ring.Write(200, in.data() + 100), 200); // wraps at the end
    // Only 50 + 200 bytes are stored, so 250 come back for the 400 asked. The read has to join the
    // 50 bytes at the ring's end with the 200 that went in at its start.
    EXPECT_EQ(ring.Read(400, out.data()), 250);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(out[size_t(i)], in[size_t(50 + i)]);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(out[size_t(50 + i)], in[size_t(100 + i)]);
    // A length of 0 or less is an error with its own answer, -1, which keeps it apart from the 0
    // that a full or empty ring gives.
    EXPECT_EQ(ring.Read(0, out.data()), -1);
    EXPECT_EQ(ring.Write(-1, in.data()), -1);
}

// 30000 + 10000 is over the 16-bit limit and is clipped to 32767. The expected values after it fit
// a gain that drops to 0 at the clip and then covers a sixteenth of the remaining way to 1 per
// sample: 0.0625, then 0.0625 + 0.9375 / 16 = 0.12109375. The sum of 2000 therefore comes out as
// 125 and then 242.
TEST(CxNullIP, TheLimiterClipsAndRecoversItsGain)
{
    HRESULT hr = S_OK;
    auto *mixer = new CxNullIP(&hr);
    // The filter is reference counted and deletes itself at its last Release, so it is made on the
    // heap and held by this one reference.
    mixer->AddRef();
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 16000, 32000, 2, 16, 0};
    mixer->SetFormat(&format);
    const std::int16_t loop[4] = {10000, 1000, 1000, 1000};
    mixer->PutLoopbackData(&format, reinterpret_cast<const BYTE *>(loop), sizeof loop);
    std::int16_t mic[4] = {30000, 1000, 1000, 1000};
    mixer->Mix(reinterpret_cast<BYTE *>(mic), sizeof mic);
    EXPECT_EQ(mic[0], 32767);
    EXPECT_EQ(mic[1], std::int16_t(2000 * 0.0625f));
    EXPECT_EQ(mic[2], std::int16_t(2000 * 0.12109375f));
    // An empty ring: the microphone passes unchanged.
    std::int16_t again[2] = {123, -456};
    // The first call used up the eight loopback bytes, so nothing is left to add here. The gain is
    // still far below 1 after the clip, yet it is not applied to a microphone that has nothing
    // mixed into it.
    mixer->Mix(reinterpret_cast<BYTE *>(again), sizeof again);
    EXPECT_EQ(again[0], 123);
    EXPECT_EQ(again[1], -456);
    // Loopback in another format is converted to the working format first.
    WAVEFORMATEX stereo{WAVE_FORMAT_PCM, 2, 16000, 64000, 4, 16, 0};
    std::vector<std::int16_t> pairs(3200, 500);
    mixer->PutLoopbackData(&stereo, reinterpret_cast<const BYTE *>(pairs.data()), int(pairs.size() * 2));
    // 3200 values are 1600 stereo frames, a tenth of a second at 16 kHz, which make at most 1600
    // mono samples or 3200 bytes. The lower bound of 2000 leaves room for samples a converter may
    // hold back.
    EXPECT_GT(mixer->source().m_buffer.used(), 2000);
    mixer->Release();
}

// The loud packet is 8820 frames or 0.2 seconds, the quiet one 4410 frames or 0.1 seconds. The
// order matters: a shorter result after a longer one shows whether the ring is given the length of
// this conversion or bytes left over from the one before.
TEST(CxNullIP, AConvertedPacketAddsOnlyTheBytesItsConversionMade)
{
    HRESULT hr = S_OK;
    auto *mixer = new CxNullIP(&hr);
    mixer->AddRef();
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 16000, 32000, 2, 16, 0};
    mixer->SetFormat(&format);
    WAVEFORMATEX cd{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    CtsBuffer &ring = mixer->source().m_buffer;
    std::vector<std::int16_t> out(192000);
    // A loud packet, then a quiet one: none of the loud one may follow the quiet one.
    std::vector<std::int16_t> loud(8820 * 2, 3000), quiet(4410 * 2, 500);
    mixer->PutLoopbackData(&cd, reinterpret_cast<const BYTE *>(loud.data()), int(loud.size() * 2));
    ASSERT_GT(ring.used(), 0);
    // Empties the ring, so that what used() reports after the next packet belongs to the quiet one
    // alone.
    ring.Read(ring.used(), reinterpret_cast<BYTE *>(out.data()));
    mixer->PutLoopbackData(&cd, reinterpret_cast<const BYTE *>(quiet.data()), int(quiet.size() * 2));
    const int quietBytes = ring.used();
    ASSERT_GT(quietBytes, 1000);
    EXPECT_LE(quietBytes, 1600 * 2) << "a tenth of a second at 16 kHz mono";
    ASSERT_EQ(ring.Read(quietBytes, reinterpret_cast<BYTE *>(out.data())), quietBytes);
    // 1500 lies between the two levels of 500 and 3000, so converter ripple on the quiet packet
    // passes while a sample of the loud one fails.
    for (int i = 0; i < quietBytes / 2; ++i)
        ASSERT_LT(out[size_t(i)], 1500) << "sample " << i;
    mixer->Release();
}

TEST(CxMMCapture, FloatMixFormatsBecome16BitPcmAndOthersStay)
{
    const auto plain = [](WORD tag, WORD channels, DWORD rate, WORD bits) {
        // The braces zero the whole structure. A plain format thus has 0 valid bits and an empty
        // subformat, which is what the table expects to find unchanged in the result.
        WAVEFORMATEXTENSIBLE f{};
        f.Format = {tag, channels, rate, DWORD(rate * channels * bits / 8), WORD(channels * bits / 8), bits, 0};
        return f;
    };
    const auto extensible = [&](const GUID &sub, WORD channels, DWORD rate, WORD bits) {
        WAVEFORMATEXTENSIBLE f = plain(WAVE_FORMAT_EXTENSIBLE, channels, rate, bits);
        // 22 is the number of bytes WAVEFORMATEXTENSIBLE adds behind WAVEFORMATEX; readers go by
        // it to know that the extra fields are there.
        f.Format.cbSize = 22;
        f.Samples.wValidBitsPerSample = bits;
        // The bits for front left and front right, which fits the stereo formats this helper is
        // used for.
        f.dwChannelMask = 3;
        f.SubFormat = sub;
        return f;
    };
    // The input is followed by the values expected of the result. With the width cut from 32 to 16
    // bits the dependent fields must follow: 2 channels x 2 bytes give a block of 4, and 48000 x 4
    // gives 192000 bytes per second. The 24-bit case keeps its block of 6 and 288000.
    struct Case
    {
        const char *name;
        WAVEFORMATEXTENSIBLE in;
        WORD tag, bits, valid, align;
        DWORD bytesPerSecond;
        GUID sub;
    } cases[] = {
        {"float", plain(WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32), WAVE_FORMAT_PCM, 16, 0, 4, 192000, GUID{}},
        {"extensible float", extensible(KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, 2, 48000, 32), WAVE_FORMAT_EXTENSIBLE, 16, 16,
         4, 192000, KSDATAFORMAT_SUBTYPE_PCM},
        {"extensible 24-bit PCM stays", extensible(KSDATAFORMAT_SUBTYPE_PCM, 2, 48000, 24), WAVE_FORMAT_EXTENSIBLE, 24,
         24, 6, 288000, KSDATAFORMAT_SUBTYPE_PCM},
        {"16-bit PCM stays", plain(WAVE_FORMAT_PCM, 1, 16000, 16), WAVE_FORMAT_PCM, 16, 0, 2, 32000, GUID{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WAVEFORMATEXTENSIBLE out = CxMMCapture::Normalise(c.in);
        EXPECT_EQ(out.Format.wFormatTag, c.tag);
        EXPECT_EQ(out.Format.wBitsPerSample, c.bits);
        EXPECT_EQ(out.Samples.wValidBitsPerSample, c.valid);
        EXPECT_EQ(out.Format.nBlockAlign, c.align);
        EXPECT_EQ(out.Format.nAvgBytesPerSec, c.bytesPerSecond);
        // Only the sample's width and kind change; channel count and rate stay as the device gave
        // them, so nothing is resampled here.
        EXPECT_EQ(out.Format.nChannels, c.in.Format.nChannels);
        EXPECT_EQ(out.Format.nSamplesPerSec, c.in.Format.nSamplesPerSec);
        EXPECT_TRUE(out.SubFormat == c.sub);
    }
}

TEST(CxNullIP, WithTheMicrophoneOffOnlyTheLoopbackIsHeard)
{
    HRESULT hr = S_OK;
    auto *mixer = new CxNullIP(&hr);
    mixer->AddRef();
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 16000, 32000, 2, 16, 0};
    mixer->SetFormat(&format);
    mixer->EnableMic(0);
    CMediaType audio, other, video;
    makePcmType(audio, 1, 16000, 16);
    makePcmType(other, 2, 44100, 16);
    video.majortype = MEDIATYPE_Video;
    // With the microphone off, audio is still accepted only in the working format set above: the
    // same 16 kHz mono type passes and 44.1 kHz stereo is refused. A video type passes on its
    // major type alone, as it carries no format here.
    EXPECT_EQ(mixer->CheckInputType(&audio), S_OK);
    EXPECT_EQ(mixer->CheckInputType(&video), S_OK);
    EXPECT_EQ(mixer->CheckInputType(&other), E_FAIL);
    mixer->Release();
}

TEST(RecorderLog, ALongMessageIsCutToWholeCharactersWithinItsBuffer)
{
    // Each message is a run of one letter (a letter of its own per case) and a tail.
    struct Case
    {
        char letter;
        size_t run;
        std::string tail;
        std::string kept;
    };
    // The cases fit a limit of 1023 bytes, which is 1024 with the closing zero. 1022 + 2 is one
    // byte too long, so the whole character goes; 1021 + 2 fits exactly and the second character
    // goes; 1021 + 3 is again one too long.
    const Case cases[] = {
        {'a', 1022, "\xC3\xA9", ""},                 // the cut falls inside a two-byte character
        {'b', 1021, "\xC3\xA9\xC3\xA9", "\xC3\xA9"}, // the first one ends at the buffer's end
        {'c', 1021, "\xE4\xB8\xAD", ""},             // inside a three-byte character
    };
    QFile log(recorder::logFolder() + QStringLiteral("/ZAZorivuz.log"));
    for (const Case &c : cases) {
        const std::string run(c.run, c.letter);
        recorder::logPlain("%s", (run + c.tail).c_str());
        // logPlain adds no line end of its own, so this text lands directly behind the cut
        // message. Finding the run, the kept part and "next" in one piece proves both where the
        // cut fell and that no stray byte of a split character came between.
        recorder::logPlain("next\r\n");
        // The recorder still has the log open at this point, so the test also relies on each
        // message having reached the file when logPlain returns.
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const std::string text = log.readAll().toStdString();
        log.close();
        EXPECT_NE(text.find(run + c.kept + "next\r\n"), std::string::npos) << c.letter;
    }
}

TEST(CxDataSourceFilter, FormatsBuffersAndTypes)
{
    HRESULT hr = S_OK;
    auto *source = new CxDataSourceFilter(&hr);
    source->AddRef();
    const BITMAPINFOHEADER vga = i420Header(640, 480);
    ASSERT_EQ(source->SetFormat(&vga, 1000, 20), S_OK);
    CBasePin *pin = source->GetPin(0);
    CMediaType mt;
    // The pin offers one single type, at position 0.
    EXPECT_EQ(pin->GetMediaType(1, &mt), E_INVALIDARG);
    ASSERT_EQ(pin->GetMediaType(0, &mt), S_OK);
    // 640 x 480 x 12 / 8.
    EXPECT_EQ(mt.lSampleSize, 460800u);
    EXPECT_EQ(mt.subtype, MEDIASUBTYPE_I420);
    // A negative height is the same picture upside down.
    reinterpret_cast<VIDEOINFOHEADER *>(mt.pbFormat)->bmiHeader.biHeight = -480;
    EXPECT_EQ(pin->CheckMediaType(&mt), S_OK);
    reinterpret_cast<VIDEOINFOHEADER *>(mt.pbFormat)->bmiHeader.biWidth = 320;
    // The height is still negative here, so it is the width alone, 320 against the 640 that was
    // set, that gets the type refused.
    EXPECT_EQ(pin->CheckMediaType(&mt), E_INVALIDARG);

    const BITMAPINFOHEADER odd = i420Header(641, 480), none = i420Header(0, 480);
    EXPECT_TRUE(FAILED(source->SetFormat(&odd, 1000, 20)));
    EXPECT_TRUE(FAILED(source->SetFormat(&none, 1000, 20)));
    const BITMAPINFOHEADER hd = i420Header(1280, 720);
    EXPECT_EQ(source->SetFormat(&hd, 1000, 0), S_OK); // a frame rate of 0 counts as 1
    EXPECT_EQ(source->frameRate(), 1);
    // A period is whole milliseconds: 1000 per second is the most a timer can deliver.
    EXPECT_EQ(source->SetFormat(&hd, 1000, 1000), S_OK);
    // 1000 / 1001 is 0 in whole milliseconds, which is no period at all.
    EXPECT_TRUE(FAILED(source->SetFormat(&hd, 1000, 1001)));
    source->Release();
}

TEST(CxDataSourceFilter, TheFlipPathIsBoundedByTheFrame)
{
    HRESULT hr = S_OK;
    auto *source = new CxDataSourceFilter(&hr);
    source->AddRef();
    const BITMAPINFOHEADER small = i420Header(4, 2);
    ASSERT_EQ(source->SetFormat(&small, 1000, 20), S_OK);
    // Larger than the frame: nothing is written past it (the filter's buffer has 12 bytes).
    std::vector<BYTE> big(640 * 480 * 3 / 2, 7);
    // The oversized picture is still answered with S_OK, so a caller can't tell from the result
    // that it did not fit.
    EXPECT_EQ(source->PutData(big.data(), nullptr, nullptr, nullptr, nullptr, int(big.size()), 640, 480, 12, 0, 1), S_OK);
    // A picture that fits is flipped plane by plane.
    const BYTE picture[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // 4 x 2 in I420 is eight brightness bytes in two rows of four, then two bytes for each colour
    // plane. This picture fills the whole 12-byte buffer, so nothing of the large one before it
    // can show up in the samples.
    EXPECT_EQ(source->PutData(picture, nullptr, nullptr, nullptr, nullptr, 12, 4, 2, 12, 0, 1), S_OK);

    IGraphBuilder *graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void **>(&graph)),
              S_OK);
    // The sink gets no reference from the test: the graph's own keeps it alive, so its samples
    // must be read before the graph is released.
    auto *sink = new SampleSink;
    graph->AddFilter(source, L"source");
    graph->AddFilter(sink, L"sink");
    ASSERT_EQ(graph->Connect(source->GetPin(0), sink->GetPin(0)), S_OK);
    IMediaControl *control = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&control));
    // Running the graph is not enough to get pictures. Delivery starts only with SetRun(1) further
    // down, and the wait in between shows that the source stays silent until then.
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(periodsPass(1000 / 20, 4)); // four frame periods of the source's 20 per second
    {
        std::lock_guard<std::mutex> lock(sink->mutex);
        EXPECT_TRUE(sink->samples.empty()); // not yet switched on
    }
    source->SetRun(1);
    const auto delivered = [&](size_t n) {
        std::lock_guard<std::mutex> lock(sink->mutex);
        return sink->samples.size() >= n;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered(3); }, 10000));
    control->Stop();
    {
        std::lock_guard<std::mutex> lock(sink->mutex);
        ASSERT_GE(sink->samples.size(), 3u);
        // One time line from the switch on: each sample starts where the one before it stopped (on
        // the millisecond clock two ticks may fall in one millisecond), and it moves on.
        EXPECT_EQ(sink->samples.front().start, 0);
        for (size_t i = 1; i < sink->samples.size(); ++i) {
            EXPECT_EQ(sink->samples[i].start, sink->samples[i - 1].stop) << i;
            EXPECT_GE(sink->samples[i].stop, sink->samples[i].start) << i;
        }
        EXPECT_GT(sink->samples.back().stop, 0);
        // No picture came after the flipped one: every tick delivers it again.
        const std::vector<BYTE> flipped = {5, 6, 7, 8, 1, 2, 3, 4, 9, 10, 11, 12};
        for (size_t i = 0; i < sink->samples.size(); ++i)
            EXPECT_EQ(sink->samples[i].data, flipped) << i;
    }
    control->Release();
    graph->Release();
    source->Release();
}

namespace {

// A tick that kills its own timer, or one that is still at work when the kill begins: it holds
// until then and has work left after it, which a kill that does not wait would not see end.
class KillingTimer : public CxMMTimer
{
public:
    // The two modes meet Stop from opposite sides. With killInTick the tick itself calls it, so
    // the base class must not wait for the tick it is in; otherwise the tick holds until another
    // thread's Stop has begun, and Stop must wait for it.
    int OnTimer() override
    {
        ++ticks;
        if (killInTick) {
            Stop();
        } else {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_killing.wait(lock, [this] { return m_killBegun; });
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the work left, not a wait
        }
        // Cleared as the tick's very last work. If Stop came back too early, the test would still
        // read true.
        inTick = false;
        return 0;
    }
    // The flag is set and announced before the base class is called, and the mutex is free again
    // by then. If the lock were held across the base call, the waiting tick could not get it back
    // to finish, and the kill would wait for that tick for ever.
    void Stop() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_killBegun = true;
        }
        m_killing.notify_all();
        CxMMTimer::Stop();
    }
    std::atomic<int> ticks{0};
    // Starts as true so that only a tick that ran to its end can turn it false.
    std::atomic<bool> inTick{true};
    bool killInTick = false;

private:
    std::mutex m_mutex;
    std::condition_variable m_killing;
    bool m_killBegun = false;
};

} // namespace

TEST(CxMMTimer, AKillWaitsForTheTickAndATickMayKillItsOwnTimer)
{
    {
        KillingTimer timer;
        ASSERT_TRUE(timer.Start(10, 5));
        // ticks is raised at the start of OnTimer, so a value above 0 means that a tick is in
        // progress and is being held.
        ASSERT_TRUE(QTest::qWaitFor([&] { return timer.ticks > 0; }, 30000));
        timer.Stop(); // the tick in progress, held until now, finishes first
        EXPECT_FALSE(timer.inTick);
    }
    KillingTimer selfKill;
    selfKill.killInTick = true;
    ASSERT_TRUE(selfKill.Start(10, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return selfKill.ticks > 0; }, 30000));
    // Ten periods of a second timer with the same period give the killed one ample chance to tick
    // again; the count must still be 1 afterwards.
    ASSERT_TRUE(periodsPass(10, 10));
    EXPECT_EQ(selfKill.ticks, 1);
}

TEST(CxMMTimer, AStartOnARunningTimerReplacesIt)
{
    CountingTimer timer;
    ASSERT_TRUE(timer.Start(10, 5));
    // Stop ends the timer the object knows about, the newer one. If the first were still running,
    // its ticks would go on raising the count after Stop.
    ASSERT_TRUE(timer.Start(10, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer.ticks > 0; }, 30000));
    timer.Stop();
    const int stopped = timer.ticks;
    // No timer of the first start is left to tick on.
    ASSERT_TRUE(periodsPass(10, 10));
    EXPECT_EQ(timer.ticks, stopped);
}

// Two thirds of 900 x 600 is 600 x 400. That size itself is still accepted with 1, and one pixel
// less in either direction is dropped with 0.
TEST(CxRecorder, FramesBelowTwoThirdsOfTheCaptureSizeAreDropped)
{
    // No sound server here: the build stops at the microphone, the frame path is set up anyway.
    qputenv("PULSE_SERVER", "unix:/nonexistent");
    CxRecorder recorder;
    _RecParam p;
    p.nCapWidth = 900;
    p.nCapHeight = 600;
    EXPECT_EQ(recorder.Start(1, p), -120);
    std::vector<BYTE> frame(600 * 400 * 4, 0);
    BITMAPINFOHEADER h{40, 600, 400, 1, 32, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(recorder.DeliverFrame(frame.data(), h, 1), 1);
    h.biWidth = 599;
    EXPECT_EQ(recorder.DeliverFrame(frame.data(), h, 1), 0);
    h.biWidth = 600;
    h.biHeight = 399;
    EXPECT_EQ(recorder.DeliverFrame(frame.data(), h, 1), 0);
    // The caller's pictures are read as 24 bits, or 32 for any other count, and only whole ones.
    EXPECT_EQ(recorder.PutExternalFrame(frame.data(), int(frame.size()), 600, 400, 32, 0), 1);
    // A count of 16 is read as 32 bits, so the frame needs 600 x 400 x 4 = 960000 bytes. The full
    // buffer passes, while the 480000 bytes that would be right for real 16-bit pixels are refused
    // in the next call.
    EXPECT_EQ(recorder.PutExternalFrame(frame.data(), int(frame.size()), 600, 400, 16, 0), 1);
    EXPECT_EQ(recorder.PutExternalFrame(frame.data(), 600 * 400 * 2, 600, 400, 16, 0), -1);
    EXPECT_EQ(recorder.PutExternalFrame(frame.data(), int(frame.size()) - 1, 600, 400, 32, 0), -1);
    EXPECT_EQ(recorder.PutExternalFrame(nullptr, 0, 600, 400, 24, 0), -1);
    EXPECT_EQ(recorder.SetMic(0), -1); // no mixing filter
    // Later tests in this process need a working sound server. The checks above do not end the
    // test when they fail, so this line is reached either way.
    qunsetenv("PULSE_SERVER");
}

TEST(CxRecorder, ALoopbackWithoutAFormatLeavesTheMixTheFallbackAndLogsTheThreadsLastError)
{
    // A microphone and no playback device at all, so the loopback never reports a format.
    qortest::PulseAudioDaemon pulse(QString(), qortest::PulseAudioDaemon::recorder(true, false));
    ASSERT_TRUE(pulse.isRunning()) << pulse.error().toStdString();
    // The modules that use other devices are unloaded before the null sink they may hang on. A
    // sink's monitor source goes with it, which is why a microphone that needs no sink is loaded
    // afterwards.
    for (const char *module : {"module-loopback", "module-remap-source", "module-sine", "module-null-sink"})
        pulse.pactl({QStringLiteral("unload-module"), QLatin1String(module)});
    pulse.pactl({QStringLiteral("load-module"), QStringLiteral("module-sine-source"), QStringLiteral("source_name=mic")});
    // Both halves of the set-up are asserted, since a sink left behind would give the loopback a
    // format and the fallback would never be taken.
    ASSERT_FALSE(pulse.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}).isEmpty());
    ASSERT_TRUE(pulse.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).isEmpty());

    CxRecorder recorder;
    _RecParam p;
    p.nCapWidth = 320;
    p.nCapHeight = 240;
    p.nAudioMode = 4;
    // A value that is easy to recognise is planted as the thread's last error. The warning prints
    // whatever stands there when it is written, so finding 1234 shows that it passes the value on
    // and does not set its own.
    win32::SetLastError(1234);
    recorder.Start(1, p);
    recorder.Close();
    QFile log(recorder::logFolder() + QStringLiteral("/ZAZorivuz.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const std::string text = log.readAll().toStdString();
    // The texts are compared as they are logged, spelling included. The log is shared by the whole
    // run, so a count of exactly 1 also means that no earlier test wrote these lines.
    EXPECT_EQ(count(text, "Err: warn can not get callback format,ecode = 1234!\r\n"), 1) << text;
    EXPECT_EQ(count(text, "Lookback set foramt to: ch = 2, bits = 16, frq = 44100\r\n"), 1) << text;
}

namespace {

// The holder's chores are reached through a small derived class, as the recorder and the
// preview reach them.
class Holder : public CxGraph
{
public:
    // Hands out the pointer without a reference of its own, so callers must not release it and may
    // use it only while the holder keeps its graph.
    IGraphBuilder *graph() const { return m_pGraph; }
};

} // namespace

TEST(CxGraph, PinsConnectionsAndTheDump)
{
    Holder holder;
    HRESULT hr = S_OK;
    auto *source = new CxDataSourceFilter(&hr);
    source->AddRef();
    auto *sink = new SampleSink;
    sink->AddRef();
    // Without a graph nothing connects.
    EXPECT_EQ(holder.ConnectPins(sink, 1, source), E_INVALIDARG);
    EXPECT_EQ(holder.SaveGraphBuilder(), 0);
    // Positions of pins are counted from 1 within one direction. The pin comes back with a
    // reference, which the caller has to release.
    IPin *first = CxGraph::FindPin(source, PINDIR_OUTPUT, 1);
    EXPECT_NE(first, nullptr);
    SafeRelease(first);
    EXPECT_EQ(CxGraph::FindPin(source, PINDIR_OUTPUT, 2), nullptr);
    EXPECT_EQ(CxGraph::FindPin(source, PINDIR_INPUT, 1), nullptr);
    EXPECT_EQ(CxGraph::FindCapturePin(source), nullptr); // no pin category

    ASSERT_EQ(holder.CreateGraphBuilder(), S_OK);
    holder.graph()->AddFilter(source, L"source");
    holder.graph()->AddFilter(sink, L"sink");
    // A missing pin gives E_POINTER, which keeps it apart from the E_INVALIDARG given when there
    // is no graph.
    EXPECT_EQ(holder.ConnectPins(sink, 2, source), E_POINTER); // the sink has one input
    const BITMAPINFOHEADER vga = i420Header(640, 480);
    // The format is set before connecting because the source builds the type it offers from it.
    source->SetFormat(&vga, 1000, 20);
    EXPECT_EQ(holder.ConnectPins(sink, 1, source), S_OK);
    EXPECT_EQ(holder.SaveGraphBuilder(), 1);
    // A dump file that cannot be made fails the save alone, after its line.
    const QString dump = recorder::logFolder() + QStringLiteral("/tq.txt");
    // Removing the file also proves that the save above really wrote it. A folder of the same name
    // then takes its place, so the file can't be created.
    ASSERT_TRUE(QFile::remove(dump));
    ASSERT_TRUE(QDir().mkdir(dump));
    EXPECT_EQ(holder.SaveGraphBuilder(), 0);
    QDir().rmdir(dump);
    QFile log(recorder::logFolder() + QStringLiteral("/ZAZorivuz.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const std::string text = log.readAll().toStdString();
    // This line comes from the call made before the graph existed, and the next from the call
    // blocked by the folder. The log is shared by all tests, so at least one of each is asked for.
    EXPECT_GE(count(text, "CxGraph::SaveGraphBuilder( 1 \u2299 NULL ) ERROR!!"), 1);
    EXPECT_GE(count(text, "CxGraph::SaveGraphBuilder( 2 \u2299 IStorage ) ERROR!!"), 1);
    EXPECT_GE(count(text, "CxGraph::SaveGraphBuilder( \"" + dump.toStdString() + "\" )"), 1);
    // The graph goes first and lets go of its filters; the test's own references then end last.
    holder.Release();
    sink->Release();
    source->Release();
}

TEST(CxGraph, FindFilterBindsTheDeviceAtItsPositionAndNoneAfterTheLast)
{
    Holder holder;
    wchar_t name[128];
    // The buffer is filled without a terminator, so the string built from it below ends properly
    // only because FindFilter wrote one.
    std::fill(std::begin(name), std::end(name), L'x');
    IBaseFilter *camera = nullptr;
    // Devices are counted from 0 here, unlike the pins in FindPin. The filter comes back with a
    // reference for the caller.
    ASSERT_EQ(holder.FindFilter(CLSID_VideoInputDeviceCategory, 0, &camera, name), S_OK);
    EXPECT_NE(camera, nullptr);
    SafeRelease(camera);
    const std::wstring friendly(name);
    EXPECT_FALSE(friendly.empty());
    // 127 characters and the terminator fill the buffer of 128.
    EXPECT_LE(friendly.size(), 127u);
    // Without a name buffer the device is bound and named in the log all the same.
    ASSERT_EQ(holder.FindFilter(CLSID_VideoInputDeviceCategory, 0, &camera, nullptr), S_OK);
    EXPECT_NE(camera, nullptr);
    SafeRelease(camera);
    QFile log(recorder::logFolder() + QStringLiteral("/ZAZorivuz.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const std::string line = "CxGraph::FindFilter( \"" + QString::fromStdWString(friendly).toStdString() + "\" )";
    EXPECT_GE(count(log.readAll().toStdString(), line), 2);
    // Past the last device the walk ends without a failure and without a filter.
    camera = reinterpret_cast<IBaseFilter *>(name);
    // The pointer was set to a value that is not null and is never used, so finding null
    // afterwards shows that FindFilter clears it. Running out of devices counts as success, so
    // callers must test the filter and not just the result.
    EXPECT_TRUE(SUCCEEDED(holder.FindFilter(CLSID_VideoInputDeviceCategory, 1000, &camera, name)));
    EXPECT_EQ(camera, nullptr);
}

TEST(CxGraph, ADevicesNameKeepsToItsOneLogLine)
{
    // A microphone whose name carries a line break ("Mic", line feed, "One").
    qortest::PulseAudioDaemon pulse(QString(), qortest::PulseAudioDaemon::recorder(false, false));
    ASSERT_TRUE(pulse.isRunning()) << pulse.error().toStdString();
    // pactl prints the index of a module it has loaded, so an empty answer means that the load
    // failed.
    ASSERT_FALSE(pulse.pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                              QStringLiteral("master=speaker.monitor"), QStringLiteral("source_name=odd"),
                              QStringLiteral("source_properties=device.description=hex:4D69630A4F6E6500")})
                     .isEmpty())
        << pulse.log().toStdString();
    Holder holder;
    wchar_t name[128] = {};
    IBaseFilter *mic = nullptr;
    ASSERT_EQ(holder.FindFilter(CLSID_AudioInputDeviceCategory, 0, &mic, name), S_OK);
    EXPECT_NE(mic, nullptr);
    SafeRelease(mic);
    EXPECT_EQ(std::wstring(name), L"Mic\nOne"); // the caller gets the name as it is
    QFile log(recorder::logFolder() + QStringLiteral("/ZAZorivuz.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const std::string text = log.readAll().toStdString();
    // In the log the break is written as a backslash and an n, two visible characters, so one
    // device can't spread over two lines or pass for another entry.
    EXPECT_EQ(count(text, "CxGraph::FindFilter( \"Mic\\nOne\" )"), 1) << text;
    EXPECT_EQ(count(text, "Mic\nOne"), 0) << text;
}

TEST(CxWndCapContext, AScaledDisplayIsGrabbedInPhysicalPixelsAndShrunk)
{
    // A window whose left 100 pixels are white and the rest black.
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(0, 0, 200, 100);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, Qt::black);
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    QWidget white(&window);
    white.setGeometry(0, 0, 100, 100);
    pal.setColor(QPalette::Window, Qt::white);
    white.setPalette(pal);
    white.setAutoFillBackground(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const HWND hwnd = win32::hwndOf(&window);
    // The grab stores its lowest row first with four bytes a pixel, so a y counted from the top is
    // turned round: y 50 in a height of 100 is row 49 of the buffer. The fourth byte is left out
    // of the average.
    auto grayAt = [](const BYTE *bottomUp, int width, int height, int x, int y) {
        const BYTE *p = bottomUp + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
        return (p[0] + p[1] + p[2]) / 3;
    };
    auto configure = [&](CxWndCapContext &context, QSize logical, QSize physical) {
        context.SetScreenSource(true);
        context.SetDisplaySizes(logical, physical);
        context.Configure(1, &hwnd, RECT{0, 0, 0, 0});
    };
    // Exposed is not yet painted on the screen: wait until an unscaled grab shows both halves.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each attempt uses a new context, so nothing from a grab made before the window was
            // painted is carried over.
            CxWndCapContext probe;
            configure(probe, QSize(1920, 1080), QSize(1920, 1080));
            BYTE *data = nullptr;
            int w = 0, h = 0, bits = 0;
            return probe.Grab(&data, &w, &h, &bits) == 200 * 100 * 4 && grayAt(data, w, h, 50, 50) > 200
                   && grayAt(data, w, h, 150, 50) < 60;
        },
        10000));
    // At a scale of 1.5 the 200 x 100 window is taken as 300 x 150 physical pixels and shrunk back
    // to 200 x 100. The test's screen is not really scaled, so the white still ends at physical
    // pixel 100, which lands at 100 / 1.5, in column 66.
    const struct
    {
        QSize logical, physical;
        int whiteUpTo; // the last white column in the 200-pixel grab
    } cases[] = {{QSize(1920, 1080), QSize(1920, 1080), 99}, {QSize(1280, 720), QSize(1920, 1080), 66}};
    for (const auto &c : cases) {
        CxWndCapContext context;
        configure(context, c.logical, c.physical);
        BYTE *data = nullptr;
        int w = 0, h = 0, bits = 0;
        ASSERT_EQ(context.Grab(&data, &w, &h, &bits), 200 * 100 * 4);
        EXPECT_EQ(QSize(w, h), QSize(200, 100));
        // The checks stay a few columns away from the edge on both sides, since shrinking may
        // blend white and black there.
        EXPECT_GT(grayAt(data, w, h, c.whiteUpTo - 3, 50), 200) << c.logical.width();
        EXPECT_LT(grayAt(data, w, h, c.whiteUpTo + 4, 50), 60) << c.logical.width();
    }
}

TEST(CxWndCapContext, TheFrameFollowsTheFirstVisibleCandidateLessItsCropToMultiplesOfFour)
{
    QWidget first, second;
    for (QWidget *w : {&first, &second}) {
        w->setWindowFlags(Qt::FramelessWindowHint);
        w->move(0, 0);
    }
    // Neither size is a multiple of four, so each case also shows the rounding down: 1027 x 770
    // becomes 1024 x 768, and 403 x 301 becomes 400 x 300.
    first.resize(1027, 770);
    second.resize(403, 301);
    first.show();
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    const HWND windows[2] = {win32::hwndOf(&first), win32::hwndOf(&second)};
    auto grabSize = [](CxWndCapContext &context) {
        BYTE *data = nullptr;
        int w = 0, h = 0, bits = 0;
        const int n = context.Grab(&data, &w, &h, &bits);
        if (n <= 0)
            return QSize();
        EXPECT_EQ(n, w * h * 4);
        EXPECT_EQ(bits, 32);
        return QSize(w, h);
    };

    // The crop holds the margins left, top, right and bottom, and comes off before the rounding.
    // For the last case 1027 - 5 = 1022 becomes 1020; rounding first would give 1024 - 5 = 1019
    // and then 1016. The height is 770 - 8 = 762, which becomes 760.
    const struct
    {
        RECT crop;
        QSize firstSize, secondSize;
    } crops[] = {
        {RECT{0, 0, 0, 0}, QSize(1024, 768), QSize(400, 300)},
        {RECT{2, 2, 2, 2}, QSize(1020, 764), QSize(396, 296)},
        {RECT{5, 1, 0, 7}, QSize(1020, 760), QSize(396, 292)},
    };
    for (const auto &c : crops) {
        SCOPED_TRACE(c.crop.left);
        CxWndCapContext context;
        context.SetScreenSource(true);
        context.Configure(2, windows, c.crop);
        EXPECT_EQ(grabSize(context), c.firstSize);
        // The context is not configured again here, so the choice of window has to be made afresh
        // at each grab.
        first.hide();
        EXPECT_EQ(grabSize(context), c.secondSize) << "a hidden first candidate passes to the second";
        first.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        EXPECT_EQ(grabSize(context), c.firstSize) << "shown again, the first is grabbed at once";
        second.hide();
        first.hide();
        EXPECT_EQ(grabSize(context), QSize()) << "no visible candidate, no frame";
        // Both windows are brought back because the next crop starts by expecting the first one.
        first.show();
        second.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    }

    CxWndCapContext context;
    context.SetScreenSource(true);
    context.Configure(2, windows, RECT{0, 0, 0, 0});
    EXPECT_EQ(grabSize(context), QSize(1024, 768));
    first.resize(642, 483);
    // A window system may apply a resize later, so the size is waited for before the grab. 642 x
    // 483 then rounds down to 640 x 480.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.size() == QSize(642, 483); }, 10000));
    EXPECT_EQ(grabSize(context), QSize(640, 480)) << "the frame size follows a resized window";
    context.SetFirstWindow(0);
    EXPECT_EQ(grabSize(context), QSize(400, 300)) << "a cleared first slot passes to the second";
}

// All values are small enough to stay clear of the limiter, so the results are plain sums or
// copies. Samples beyond the loopback at hand differ by mode: silence with the microphone off, the
// microphone's own values with it on.
TEST(CxNullIP, ASampleIsMixedWithTheMicrophoneOnAndReplacedWithItOff)
{
    const struct
    {
        const char *name;
        int mic;
        std::vector<std::int16_t> loop, in, out;
    } cases[] = {
        {"off, empty ring: silence", 0, {}, {100, -200, 300, -400}, {0, 0, 0, 0}},
        {"off, short ring: loopback, then silence", 0, {7, -8}, {100, -200, 300, -400}, {7, -8, 0, 0}},
        {"on, empty ring: the microphone unchanged", 1, {}, {100, -200, 300, -400}, {100, -200, 300, -400}},
        {"on: loopback added", 1, {1, 2, 3, 4}, {100, -200, 300, -400}, {101, -198, 303, -396}},
        {"on, short ring: the rest unchanged", 1, {1, 2}, {100, -200, 300, -400}, {101, -198, 300, -400}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HRESULT hr = S_OK;
        auto *mixer = new CxNullIP(&hr);
        mixer->AddRef();
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 16000, 32000, 2, 16, 0};
        mixer->SetFormat(&format);
        mixer->EnableMic(c.mic);
        if (!c.loop.empty())
            mixer->PutLoopbackData(&format, reinterpret_cast<const BYTE *>(c.loop.data()), int(c.loop.size() * 2));
        CMediaSample sample(nullptr, LONG(c.in.size() * 2));
        // The sample is made without an allocator and its capacity alone does not say how much is
        // in it; the actual length tells Transform how many bytes to work on.
        sample.SetActualDataLength(LONG(c.in.size() * 2));
        BYTE *data = nullptr;
        ASSERT_EQ(sample.GetPointer(&data), S_OK);
        std::memcpy(data, c.in.data(), c.in.size() * 2);
        EXPECT_EQ(mixer->Transform(&sample), S_OK);
        std::vector<std::int16_t> out(c.in.size());
        // Transform works in place, so the result is read from the same buffer the input was put
        // in.
        std::memcpy(out.data(), data, out.size() * 2);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(mixer->source().m_buffer.used(), 0);
        mixer->Release();
    }
}

TEST(CxNullIP, TheWorkingWidthDecidesHowLoopbackIsMixed)
{
    // Bytes as the sample carries them; 8-bit values are signed.
    const struct
    {
        const char *name;
        WORD bits;
        int mic;
        std::vector<std::int8_t> loop, in, out;
    } cases[] = {
        {"8 bits: the top limit mutes, the gain recovers", 8, 1, {50, -50, -10, 1}, {100, -100, -20, 10},
         {127, -9, -3, 1}},
        {"8 bits: the bottom limit", 8, 1, {-50, 5}, {-100, 5}, {-128, 0}},
        {"24 bits: the sample unchanged, the loopback used up", 24, 1, {9, 9, 9, 9, 9, 9}, {1, 2, 3, 4, 5, 6},
         {1, 2, 3, 4, 5, 6}},
        {"a switch below 1 counts as off", 8, -1, {7}, {100, 100}, {7, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HRESULT hr = S_OK;
        auto *mixer = new CxNullIP(&hr);
        mixer->AddRef();
        const WORD align = WORD(c.bits / 8);
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, DWORD(8000 * align), align, c.bits, 0};
        mixer->SetFormat(&format);
        mixer->EnableMic(c.mic);
        mixer->PutLoopbackData(&format, reinterpret_cast<const BYTE *>(c.loop.data()), int(c.loop.size()));
        // The packet is in the working format, so it goes into the ring byte for byte.
        ASSERT_EQ(mixer->source().m_buffer.used(), int(c.loop.size()));
        CMediaSample sample(nullptr, LONG(c.in.size()));
        sample.SetActualDataLength(LONG(c.in.size()));
        BYTE *data = nullptr;
        ASSERT_EQ(sample.GetPointer(&data), S_OK);
        std::memcpy(data, c.in.data(), c.in.size());
        EXPECT_EQ(mixer->Transform(&sample), S_OK);
        EXPECT_EQ(std::vector<std::int8_t>(data, data + c.in.size()), c.out);
        // The ring must be drained even at 24 bits, where nothing is mixed; otherwise old loopback
        // would pile up in it.
        EXPECT_EQ(mixer->source().m_buffer.used(), 0);
        mixer->Release();
    }
}

TEST(CtsBuffer, AResizeEmptiesTheRingAndAnEmptyRingReadsNothing)
{
    CtsBuffer ring(100);
    std::vector<unsigned char> in(80, 5), out(100, 0);
    ASSERT_EQ(ring.Write(80, in.data()), 80);
    ASSERT_EQ(ring.Read(30, out.data()), 30);
    // 50 bytes are still unread at this point and the read position is no longer at the start. The
    // resize drops them and returns 0 for success.
    ASSERT_EQ(ring.Resize(200), 0);
    EXPECT_EQ(ring.used(), 0);
    EXPECT_EQ(ring.Read(10, out.data()), 0);
    // Positions start over: 200 bytes fit in one run and come back in order.
    std::vector<unsigned char> run(200);
    for (size_t i = 0; i < run.size(); ++i)
        run[i] = static_cast<unsigned char>(i);
    // The count must be cut to the 200 bytes of free room before anything is copied, since run
    // holds no more than that.
    EXPECT_EQ(ring.Write(250, run.data()), 200);
    std::vector<unsigned char> back(200);
    EXPECT_EQ(ring.Read(200, back.data()), 200);
    EXPECT_EQ(back, run);
}

namespace {
// The manager with its timer's period in reach.
class PeriodProbe : public CxWndCapMgr
{
public:
    UINT period() const { return m_period; }
    UINT resolution() const { return m_resolution; }
};

// A global because the callback is a plain function. It is atomic because the frames after the
// first come from the timer while the test polls the count.
std::atomic<int> g_frames{0};
void countFrame(double, BYTE *, int, int, void *, const BITMAPINFOHEADER *header, int, CxWndCapMgr *)
{
    EXPECT_EQ(header->biBitCount, 32);
    ++g_frames;
}
} // namespace

TEST(CxWndCapMgr, StartGrabsAtOnceThenTicksAtTheCaptureRate)
{
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(0, 0, 64, 48);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const HWND hwnd = win32::hwndOf(&window);
    // The period is 1000 / rate in whole milliseconds, so 3 gives 333. Rates below 1 count as 1
    // and give 1000, and 2000 would give 0 and is raised to 1.
    const struct
    {
        int rate;
        UINT period;
    } rates[] = {{0, 1000}, {-3, 1000}, {1, 1000}, {3, 333}, {20, 50}, {1000, 1}, {2000, 1}};
    for (const auto &r : rates) {
        SCOPED_TRACE(r.rate);
        PeriodProbe manager;
        // Set before Start, because Start grabs its first frame before it returns.
        manager.m_bScreenSource = true;
        g_frames = 0;
        EXPECT_EQ(manager.Start(&hwnd, 1, r.rate, nullptr, RECT{0, 0, 0, 0}, &countFrame), 2);
        EXPECT_GE(g_frames, 1) << "the first frame is grabbed before the timer runs";
        EXPECT_TRUE(QTest::qWaitFor([] { return g_frames >= 2; }, 30000)) << "the timer grabs the next";
        EXPECT_EQ(manager.period(), r.period);
        EXPECT_EQ(manager.resolution(), 50u);
        // Closed before the next round sets g_frames back to 0, so that no late frame of this
        // manager is counted for the next rate.
        manager.Close();
    }
}

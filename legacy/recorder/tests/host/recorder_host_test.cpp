// The recorder as its host sees it: the library loaded by name under a display and a PulseAudio
// server of the test's own, recording a window whose picture and sound are known, read back with
// ffprobe and ffmpeg.
#include "MediaProbe.h"
#include "MovingSquareWindow.h"
#include "PulseAudioDaemon.h"
#include "RecorderApi.h"

#include "media/engine/FramePattern.h"
#include "win32/msg/Messages.h"
#include "win32/msg/WindowState.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

namespace {

constexpr int kBorder = 2;
constexpr int kWindowW = 402;
constexpr int kWindowH = 302;

// The client's sizes: the client area less the border on both sides, a multiple of 4.
constexpr int kCapW = (kWindowW - 2 * kBorder) / 4 * 4;
constexpr int kCapH = (kWindowH - 2 * kBorder) / 4 * 4;

// The bound on any wait for the recording or the screen: far beyond what an idle machine needs.
constexpr int kWaitMs = 60000;
// How much older than its place in the file a grabbed picture may be (the grab period and the
// paint before it, with room for a busy machine).
constexpr qint64 kStaleMs = 500;

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, kWaitMs);
}

void setPath(_RecParam &p, const QString &path)
{
    const std::u16string text = path.toStdU16String();
    std::fill(std::begin(p.path), std::end(p.path), u'\0');
    std::copy_n(text.begin(), std::min<size_t>(text.size(), 259), p.path);
}

class RecorderHost : public ::testing::Test
{
protected:
    virtual qortest::PulseAudioDaemon::Options pulseOptions() const { return qortest::PulseAudioDaemon::recorder(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        // QOR_KEEP_RECORDINGS=1 keeps the files (and the log) for a look afterwards.
        if (qEnvironmentVariableIsSet("QOR_KEEP_RECORDINGS")) {
            m_data.setAutoRemove(false);
            std::cout << "recordings in " << m_data.path().toStdString() << std::endl;
        }
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        prepareLog();
        m_pulse = std::make_unique<qortest::PulseAudioDaemon>(QString(), pulseOptions());
        ASSERT_TRUE(m_pulse->isRunning()) << m_pulse->error().toStdString();
        ASSERT_TRUE(m_api.load()) << m_api.library.errorString().toStdString();
        m_window.setGeometry(100, 100, kWindowW, kWindowH);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_hwnd = win32::hwndOf(&m_window);
    }

    virtual void prepareLog() {}

    _RecParam param(const QString &file, int audioMode)
    {
        _RecParam p;
        setPath(p, file);
        p.windows[0] = m_hwnd;
        p.windowCount = 1;
        p.captureWidth = kCapW;
        p.captureHeight = kCapH;
        p.cropLeft = p.cropTop = p.cropRight = p.cropBottom = kBorder;
        p.audioMode = audioMode;
        p.reserved1 = 6;
        return p;
    }

    QString file(const char *name) const { return m_data.path() + '/' + name; }

    // A recording's time line runs on the recorder's clock, which is the window's clock from
    // another zero: the zero falls inside Recorder_Start, between the window's clock read before
    // the call (`before`) and after it (`start`).
    //
    // Waits until the recording has reached `seconds` and the window has drawn its picture for
    // that moment, running `meanwhile` at every look.
    bool recordedTo(qint64 start, double seconds, const std::function<void()> &meanwhile = {})
    {
        const qint64 due = start + qint64(seconds * 1000);
        const bool reached = waitFor([&] {
            if (meanwhile)
                meanwhile();
            return m_window.paintedMs() >= due;
        });
        if (!reached)
            ADD_FAILURE() << "the window drew " << m_window.paintedMs() << " ms, not " << due;
        return reached;
    }
    // The latest place in the recording that the present moment can have.
    double fileTimeNow(qint64 before) const { return double(m_window.clockMs() - before) / 1000.0; }
    QString logText() const
    {
        QFile f(m_data.path() + QStringLiteral("/Mirovan/Tessaly/log/ZAZorivuz.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The square's left edge in the cropped picture at a time of the window's clock.
    int expectedSquare(qint64 windowMs) const { return m_window.squareLeftAt(windowMs) - kBorder; }
    int barRow() const { return kWindowH - MovingSquareWindow::kBarHeight / 2 - 8 - kBorder; }

    QTemporaryDir m_data;
    std::unique_ptr<qortest::PulseAudioDaemon> m_pulse;
    RecorderApi m_api{};
    MovingSquareWindow m_window;
    std::uint32_t m_hwnd = 0;
};

// A tone is present well above the floor; other bins stay far below the present tones.
constexpr double kPresent = 0.05;
constexpr double kQuiet = 0.01;

struct Recording
{
    qint64 startMs = 0; // the window's clock when the recording started
    int result = 0;
};

} // namespace

TEST_F(RecorderHost, RecordsTheWindowAndTheMixedSoundIntoAWmvFile)
{
    void *h = m_api.Recorder_Create();
    ASSERT_NE(h, nullptr);
    _RecParam p = param(file("class.wmv"), 4);
    p.outputWidth = 1920; // the picture has the capture size whatever these say
    p.outputHeight = 1080;
    const qint64 before = m_window.clockMs();
    ASSERT_EQ(m_api.Recorder_Start(h, 1, p), 1) << logText().toStdString();
    const qint64 start = m_window.clockMs();
    EXPECT_EQ(m_api.Recorder_RecSpeakerAudio(h, 1), 1);
    ASSERT_TRUE(recordedTo(start, 5.0));
    m_api.Recorder_Destroy(h);
    EXPECT_EQ(h, nullptr);
    const double open = fileTimeNow(before);

    const probe::Streams s = probe::streams(file("class.wmv"));
    ASSERT_TRUE(s.ok) << logText().toStdString();
    EXPECT_EQ(s.videoCodec, "wmv2");
    EXPECT_EQ(s.width, kCapW);
    EXPECT_EQ(s.height, kCapH);
    EXPECT_EQ(s.audioCodec, "wmav2");
    EXPECT_EQ(s.sampleRate, 16000);
    EXPECT_EQ(s.channels, 1);
    // As long as what was recorded: what it had reached before the stop, at most the time it was open.
    EXPECT_GE(s.duration, 5.0 - 0.5);
    EXPECT_LE(s.duration, open + 0.5);
    EXPECT_TRUE(s.comment.startsWith("produced time--")) << s.comment.toStdString();

    // The square where its motion puts it, upright (the bar at the bottom), moving right. The
    // file's time 0 lies between `before` and `start` on the window's clock; a picture shows a
    // moment no later than its place in the file and at most kStaleMs earlier.
    int lefts[2];
    const double times[2] = {1.5, 3.5};
    for (int i = 0; i < 2; ++i) {
        const QImage frame = probe::frameAt(file("class.wmv"), times[i]);
        ASSERT_EQ(frame.size(), QSize(kCapW, kCapH));
        const QRect box = probe::whiteBox(frame, barRow() - 20);
        ASSERT_FALSE(box.isEmpty()) << "no square at " << times[i];
        lefts[i] = box.left();
        EXPECT_NEAR(box.top(), MovingSquareWindow::kSquareTop - kBorder, 3);
        EXPECT_NEAR(box.width(), MovingSquareWindow::kSquare, 4);
        const qint64 at = qint64(times[i] * 1000);
        EXPECT_GE(lefts[i], expectedSquare(before + at - kStaleMs) - 4) << "at " << times[i];
        EXPECT_LE(lefts[i], expectedSquare(start + at) + 4) << "at " << times[i];
        const QRgb bar = frame.pixel(kCapW / 2, barRow());
        EXPECT_GT(qRed(bar), 150);
        EXPECT_LT(qGreen(bar), 90);
        EXPECT_LT(qBlue(bar), 90);
        const QRgb top = frame.pixel(kCapW / 2, 10);
        EXPECT_LT(qRed(top), 60);
    }
    EXPECT_GT(lefts[1], lefts[0] + 40);

    const std::vector<float> sound = probe::sound(file("class.wmv"));
    const double a440 = probe::tone(sound, 440, 1, 4), a1000 = probe::tone(sound, 1000, 1, 4);
    EXPECT_GT(a440, kPresent);
    EXPECT_GT(a1000, kPresent);
    for (double hz : {250.0, 700.0, 1500.0, 2500.0, 4000.0})
        EXPECT_LT(probe::tone(sound, hz, 1, 4), kQuiet) << hz << " Hz; 440: " << a440 << ", 1000: " << a1000;
}

// The table of modes: which tones a recording carries.
struct SoundCase
{
    const char *name;
    int audioMode;
    bool speaker;
    int micSwitch; // -1: left alone
    int micResult;
    bool has440;
    bool has1000;
};

void PrintTo(const SoundCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecorderSound : public RecorderHost, public ::testing::WithParamInterface<SoundCase>
{
};

TEST_P(RecorderSound, CarriesTheTonesItsSwitchesLetThrough)
{
    const SoundCase c = GetParam();
    void *h = m_api.Recorder_Create();
    _RecParam p = param(file("sound.wmv"), c.audioMode);
    ASSERT_EQ(m_api.Recorder_Start(h, 1, p), 1) << logText().toStdString();
    const qint64 start = m_window.clockMs();
    m_api.Recorder_RecSpeakerAudio(h, c.speaker ? 1 : 0);
    if (c.micSwitch >= 0)
        EXPECT_EQ(m_api.Recorder_RecMicAudio(h, c.micSwitch), c.micResult);
    ASSERT_TRUE(recordedTo(start, 2.6));
    m_api.Recorder_Destroy(h);
    const std::vector<float> sound = probe::sound(file("sound.wmv"));
    const double a440 = probe::tone(sound, 440, 0.8, 2.5), a1000 = probe::tone(sound, 1000, 0.8, 2.5);
    if (c.has440)
        EXPECT_GT(a440, kPresent);
    else
        EXPECT_LT(a440, kQuiet);
    if (c.has1000)
        EXPECT_GT(a1000, kPresent);
    else
        EXPECT_LT(a1000, kQuiet);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RecorderSound,
    ::testing::Values(SoundCase{"MicrophoneOnly", 1, true, 0, -1, true, false},
                      SoundCase{"SpeakerOff", 4, false, -1, 0, true, false},
                      SoundCase{"MicrophoneOff", 4, true, 0, 0, false, true},
                      SoundCase{"ModeTwoMixes", 2, true, 1, 0, true, true}),
    [](const ::testing::TestParamInfo<SoundCase> &info) { return std::string(info.param.name); });

TEST_F(RecorderHost, PauseFreezesThePictureWhileTheSoundGoesOn)
{
    void *h = m_api.Recorder_Create();
    _RecParam p = param(file("pause.wmv"), 1);
    const qint64 before = m_window.clockMs();
    ASSERT_EQ(m_api.Recorder_Start(h, 1, p), 1);
    const qint64 start = m_window.clockMs();
    ASSERT_TRUE(recordedTo(start, 1.5));
    EXPECT_EQ(m_api.Recorder_PauseInterWndCap(h, 1), 1);
    // The pause holds from here on; a grab under way when it came is older still.
    const double paused = fileTimeNow(before);
    ASSERT_TRUE(recordedTo(start, paused + 2.0));
    m_api.Recorder_Destroy(h);
    ASSERT_GE(probe::streams(file("pause.wmv")).duration, paused + 1.8) << "the file ends before what is looked at";
    const QRect a = probe::whiteBox(probe::frameAt(file("pause.wmv"), paused + 0.5), barRow() - 20);
    const QRect b = probe::whiteBox(probe::frameAt(file("pause.wmv"), paused + 1.7), barRow() - 20);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b); // 48 pixels of motion would have passed
    const std::vector<float> sound = probe::sound(file("pause.wmv"));
    EXPECT_GT(probe::tone(sound, 440, paused + 0.5, paused + 1.8), kPresent);
}

TEST_F(RecorderHost, APauseEndsWithItsRecording)
{
    void *h = m_api.Recorder_Create();
    _RecParam paused = param(file("paused.wmv"), 1);
    _RecParam next = param(file("next.wmv"), 1);
    ASSERT_EQ(m_api.Recorder_Start(h, 1, paused), 1);
    EXPECT_EQ(m_api.Recorder_PauseInterWndCap(h, 1), 1);
    ASSERT_EQ(m_api.Recorder_Start(h, 1, next), 1);
    const qint64 start = m_window.clockMs();
    ASSERT_TRUE(recordedTo(start, 2.0));
    m_api.Recorder_Destroy(h);
    ASSERT_GE(probe::streams(file("next.wmv")).duration, 1.8) << "the file ends before what is looked at";
    // The next recording takes the window's picture again: the square has moved.
    const QRect a = probe::whiteBox(probe::frameAt(file("next.wmv"), 0.5), barRow() - 20);
    const QRect b = probe::whiteBox(probe::frameAt(file("next.wmv"), 1.7), barRow() - 20);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
}

TEST_F(RecorderHost, ExternalFramesAppearReadAsTwentyFourOrThirtyTwoBits)
{
    void *h = m_api.Recorder_Create();
    _RecParam p = param(file("external.wmv"), 1);
    const qint64 before = m_window.clockMs();
    ASSERT_EQ(m_api.Recorder_Start(h, 1, p), 1);
    const qint64 start = m_window.clockMs();
    m_api.Recorder_PauseInterWndCap(h, 1);
    // Green as 24-bit rows (padded to 4 bytes), then blue as 32-bit, then red named 16 bits but
    // laid out in 32 (any count but 24 is read so), all bottom-up.
    const int stride24 = (kCapW * 3 + 3) / 4 * 4;
    std::vector<unsigned char> green(size_t(stride24) * kCapH, 0), blue(size_t(kCapW) * kCapH * 4, 0),
        red(blue.size(), 0);
    for (int y = 0; y < kCapH; ++y)
        for (int x = 0; x < kCapW; ++x) {
            green[size_t(y) * stride24 + size_t(x) * 3 + 1] = 255;
            blue[(size_t(y) * kCapW + size_t(x)) * 4 + 0] = 255;
            red[(size_t(y) * kCapW + size_t(x)) * 4 + 2] = 255;
        }
    // Each picture is handed over again and again until the recording has passed a second of it:
    // it begins in the file no later than `from` and ends after `from` + 1.
    struct Phase
    {
        std::vector<unsigned char> *data;
        int bits;
        double from;
    } phases[] = {{&green, 24, 0}, {&blue, 32, 0}, {&red, 16, 0}};
    for (Phase &phase : phases) {
        const auto put = [&] {
            EXPECT_EQ(m_api.Recorder_PutExterWndData(h, phase.data->data(), int(phase.data->size()), kCapW, kCapH,
                                                     phase.bits, 1),
                      1);
        };
        put();
        phase.from = fileTimeNow(before);
        ASSERT_TRUE(recordedTo(start, phase.from + 1.0, put)) << phase.bits << " bits";
    }
    // What cannot be read whole is refused, logged and still answered 1: fewer bytes than the
    // picture needs as 24 or as 32 bits.
    const int refusedBefore = logText().count("Err: exterwnd frame refused");
    EXPECT_EQ(m_api.Recorder_PutExterWndData(h, green.data(), int(green.size()) - 1, kCapW, kCapH, 24, 1), 1);
    EXPECT_EQ(m_api.Recorder_PutExterWndData(h, green.data(), int(green.size()), kCapW, kCapH, 32, 1), 1);
    EXPECT_EQ(m_api.Recorder_PutExterWndData(h, green.data(), int(green.size()), kCapW, kCapH, 16, 1), 1);
    EXPECT_EQ(logText().count("Err: exterwnd frame refused") - refusedBefore, 3) << logText().toStdString();
    m_api.Recorder_Destroy(h);
    ASSERT_GE(probe::streams(file("external.wmv")).duration, phases[2].from + 0.6);
    const QRgb g = probe::frameAt(file("external.wmv"), phases[0].from + 0.5).pixel(kCapW / 2, kCapH / 2);
    const QRgb b = probe::frameAt(file("external.wmv"), phases[1].from + 0.5).pixel(kCapW / 2, kCapH / 2);
    const QRgb r = probe::frameAt(file("external.wmv"), phases[2].from + 0.5).pixel(kCapW / 2, kCapH / 2);
    EXPECT_GT(qGreen(g), 180);
    EXPECT_LT(qRed(g), 80);
    EXPECT_GT(qBlue(b), 180);
    EXPECT_LT(qGreen(b), 80);
    EXPECT_GT(qRed(r), 180);
    EXPECT_LT(qBlue(r), 80);
}

TEST_F(RecorderHost, ASecondStartLeavesTwoWholeFiles)
{
    void *h = m_api.Recorder_Create();
    _RecParam first = param(file("first.wmv"), 4);
    _RecParam second = param(file("second.wmv"), 4);
    const qint64 beforeFirst = m_window.clockMs();
    ASSERT_EQ(m_api.Recorder_Start(h, 1, first), 1);
    ASSERT_TRUE(recordedTo(m_window.clockMs(), 2.0));
    const qint64 beforeSecond = m_window.clockMs();
    ASSERT_EQ(m_api.Recorder_Start(h, 1, second), 1);
    const double firstOpen = fileTimeNow(beforeFirst);
    ASSERT_TRUE(recordedTo(m_window.clockMs(), 2.0));
    EXPECT_EQ(m_api.Recorder_Start(h, 0, second), 1);
    const double secondOpen = fileTimeNow(beforeSecond);
    for (const auto &f : {std::make_pair("first.wmv", firstOpen), std::make_pair("second.wmv", secondOpen)}) {
        const probe::Streams s = probe::streams(file(f.first));
        EXPECT_EQ(s.videoCodec, "wmv2") << f.first;
        EXPECT_EQ(s.audioCodec, "wmav2") << f.first;
        // What it had reached when the next start or the stop came, at most the time it was open.
        EXPECT_GE(s.duration, 2.0 - 0.6) << f.first;
        EXPECT_LE(s.duration, f.second + 0.6) << f.first;
        EXPECT_GT(s.videoFrames, 25) << f.first;
    }
    m_api.Recorder_Destroy(h);
}

TEST_F(RecorderHost, AStopOnAFreshHandleGivesOneAndNoFile)
{
    void *h = m_api.Recorder_Create();
    _RecParam p = param(file("never.wmv"), 1);
    EXPECT_EQ(m_api.Recorder_Start(h, 0, p), 1);
    EXPECT_FALSE(QFile::exists(file("never.wmv")));
    m_api.Recorder_Destroy(h);
}

TEST_F(RecorderHost, ShrinkingBelowTwoThirdsFreezesThePicture)
{
    void *h = m_api.Recorder_Create();
    _RecParam p = param(file("shrink.wmv"), 1);
    const qint64 before = m_window.clockMs();
    ASSERT_EQ(m_api.Recorder_Start(h, 1, p), 1);
    const qint64 start = m_window.clockMs();
    ASSERT_TRUE(recordedTo(start, 1.5));
    m_window.resize(kWindowW / 2, kWindowH);
    // The capture reads the window's size as the window layer reports it.
    ASSERT_TRUE(waitFor([&] {
        RECT client{};
        return win32::GetClientRect(m_hwnd, &client) && client.right - client.left == kWindowW / 2;
    }));
    const double shrunk = fileTimeNow(before);
    ASSERT_TRUE(recordedTo(start, shrunk + 2.0));
    m_api.Recorder_Destroy(h);
    ASSERT_GE(probe::streams(file("shrink.wmv")).duration, shrunk + 1.8) << "the file ends before what is looked at";
    const QImage a = probe::frameAt(file("shrink.wmv"), shrunk + 0.7);
    const QImage b = probe::frameAt(file("shrink.wmv"), shrunk + 1.7);
    ASSERT_EQ(a.size(), QSize(kCapW, kCapH));
    EXPECT_EQ(probe::whiteBox(a, barRow() - 20), probe::whiteBox(b, barRow() - 20));
    EXPECT_FALSE(probe::whiteBox(a, barRow() - 20).isEmpty());
}

TEST_F(RecorderHost, TheCursorIsDrawnOnlyWithItsFlag)
{
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    // Over the black part of the window, right of the square's path.
    const QPoint inWindow(300, 30);
    const QPoint screen = m_window.mapToGlobal(inWindow);
    QProcess::execute(xdotool, {"mousemove", QString::number(screen.x()), QString::number(screen.y())});
    ASSERT_TRUE(waitFor([&] { return QCursor::pos() == screen; })) << "the pointer stays at " << QCursor::pos().x();
    auto brightNearCursor = [&](int flag) {
        void *h = m_api.Recorder_Create();
        _RecParam p = param(file(flag ? "cursor.wmv" : "nocursor.wmv"), 1);
        p.cursor = flag;
        EXPECT_EQ(m_api.Recorder_Start(h, 1, p), 1);
        EXPECT_TRUE(recordedTo(m_window.clockMs(), 1.2));
        m_api.Recorder_Destroy(h);
        const QImage frame = probe::frameAt(file(flag ? "cursor.wmv" : "nocursor.wmv"), 1.0);
        int bright = 0;
        for (int y = inWindow.y() - kBorder; y < inWindow.y() - kBorder + 16; ++y)
            for (int x = inWindow.x() - kBorder; x < inWindow.x() - kBorder + 16; ++x)
                if (qGray(frame.pixel(x, y)) > 100)
                    ++bright;
        return bright;
    };
    EXPECT_GT(brightNearCursor(1), 5);
    EXPECT_EQ(brightNearCursor(0), 0);
}

TEST_F(RecorderHost, AHiddenFirstCandidateGivesTheSecond)
{
    QWidget green;
    green.setWindowFlags(Qt::FramelessWindowHint);
    green.setStyleSheet("background: #00ff00");
    green.setAutoFillBackground(true);
    QPalette pal = green.palette();
    pal.setColor(QPalette::Window, Qt::green);
    green.setPalette(pal);
    green.setGeometry(600, 100, kWindowW, kWindowH);
    const std::uint32_t greenWnd = win32::hwndOf(&green);
    void *h = m_api.Recorder_Create();
    _RecParam p = param(file("candidates.wmv"), 1);
    p.windows[0] = greenWnd;
    p.windows[1] = m_hwnd;
    p.windowCount = 2;
    const qint64 before = m_window.clockMs();
    ASSERT_EQ(m_api.Recorder_Start(h, 1, p), 1);
    const qint64 start = m_window.clockMs();
    ASSERT_TRUE(recordedTo(start, 1.5));
    green.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&green));
    // Exposed is not yet painted: wait until the screen shows it.
    const QPoint middle = green.geometry().center();
    ASSERT_TRUE(waitFor([&] {
        const QRgb c = QGuiApplication::primaryScreen()->grabWindow(0, middle.x(), middle.y(), 1, 1).toImage().pixel(0, 0);
        return qGreen(c) > 180 && qRed(c) < 80;
    }));
    const double shown = fileTimeNow(before);
    ASSERT_TRUE(recordedTo(start, shown + 1.0));
    m_api.Recorder_Destroy(h);
    ASSERT_GE(probe::streams(file("candidates.wmv")).duration, shown + 0.7);
    const QImage hidden = probe::frameAt(file("candidates.wmv"), 1.0);
    EXPECT_FALSE(probe::whiteBox(hidden, barRow() - 20).isEmpty());
    const QRgb shownPixel = probe::frameAt(file("candidates.wmv"), shown + 0.6).pixel(kCapW / 2, kCapH / 2);
    EXPECT_GT(qGreen(shownPixel), 180);
    EXPECT_LT(qRed(shownPixel), 80);
}

class RecorderWithoutMicrophone : public RecorderHost
{
protected:
    qortest::PulseAudioDaemon::Options pulseOptions() const override { return qortest::PulseAudioDaemon::recorder(false, true); }
};

TEST_F(RecorderWithoutMicrophone, StartFailsAtTheMicrophoneStep)
{
    void *h = m_api.Recorder_Create();
    _RecParam p = param(file("nomic.wmv"), 1);
    EXPECT_EQ(m_api.Recorder_Start(h, 1, p), -120);
    EXPECT_TRUE(logText().contains("Err: Recorder::Add audiofilter, id = 0")) << logText().toStdString();
    m_api.Recorder_Destroy(h);
}

TEST_F(RecorderHost, NullHandlesGetTheirDefinedResults)
{
    _RecParam p = param(file("null.wmv"), 4);
    EXPECT_EQ(m_api.Recorder_Start(nullptr, 1, p), -1);
    EXPECT_EQ(m_api.Recorder_RecSpeakerAudio(nullptr, 1), -1);
    EXPECT_EQ(m_api.Recorder_RecMicAudio(nullptr, 1), -1);
    EXPECT_EQ(m_api.Recorder_PauseInterWndCap(nullptr, 1), 1);
    EXPECT_EQ(m_api.Recorder_PutExterWndData(nullptr, nullptr, 0, 0, 0, 32, 0), 1);
    EXPECT_EQ(m_api.Recorder_ChangeWnd(nullptr, m_hwnd), 1);
    void *none = nullptr;
    m_api.Recorder_Destroy(none);
    EXPECT_EQ(none, nullptr);
    HostRect r{1, 1, 241, 181};
    EXPECT_EQ(m_api.Preview_Start(nullptr, 0, m_hwnd, r), -900);
    EXPECT_EQ(m_api.Preview_Zoom(nullptr, r), -1);
    EXPECT_EQ(m_api.Preview_ChangeWnd(nullptr, m_hwnd), -1);
    m_api.Preview_Close(nullptr);
}

TEST_F(RecorderHost, TheLibraryExportsItsThirteenFunctionsOnly)
{
    const QString nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
    if (nm.isEmpty())
        GTEST_SKIP() << "nm is not installed";
    QProcess p;
    p.start(nm, {"-D", "--defined-only", m_api.library.path()});
    ASSERT_TRUE(p.waitForFinished(30000));
    QStringList names;
    for (const QString &line : QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        names << line.section(' ', -1);
    names.sort();
    EXPECT_EQ(names, QStringList({"Preview_ChangeWnd", "Preview_Close", "Preview_Create", "Preview_Start",
                                  "Preview_Zoom", "Recorder_ChangeWnd", "Recorder_Create", "Recorder_Destroy",
                                  "Recorder_PauseInterWndCap", "Recorder_PutExterWndData", "Recorder_RecMicAudio",
                                  "Recorder_RecSpeakerAudio", "Recorder_Start"}));
}

// The log's start-up: an old log of up to 2048 bytes goes on, a longer one is begun anew.
struct LogCase
{
    int size;
    bool kept;
};

void PrintTo(const LogCase &c, std::ostream *os)
{
    *os << c.size << " bytes";
}

class RecorderLogStart : public RecorderHost, public ::testing::WithParamInterface<LogCase>
{
protected:
    void prepareLog() override
    {
        const QString folder = m_data.path() + "/Mirovan/Tessaly/log";
        QDir().mkpath(folder);
        QFile f(folder + "/ZAZorivuz.log");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray old(GetParam().size - 4, 'x');
        old.prepend("OLD\n");
        f.write(old);
    }
};

TEST_P(RecorderLogStart, KeepsOrBeginsTheLogAnew)
{
    const QString text = logText();
    EXPECT_EQ(text.startsWith("OLD\n"), GetParam().kept);
    EXPECT_TRUE(text.contains("--ZAZorivuz buildtime = ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecorderLogStart, ::testing::Values(LogCase{2048, true}, LogCase{2049, false}),
                         [](const ::testing::TestParamInfo<LogCase> &info) {
                             return "Size" + std::to_string(info.param.size);
                         });

// The camera preview on a plain black window.
class PreviewHost : public RecorderHost
{
protected:
    void SetUp() override
    {
        RecorderHost::SetUp();
        m_window.hide();
        m_black.setWindowFlags(Qt::FramelessWindowHint);
        QPalette pal = m_black.palette();
        pal.setColor(QPalette::Window, Qt::black);
        m_black.setPalette(pal);
        m_black.setAutoFillBackground(true);
        m_black.setGeometry(100, 100, 400, 300);
        m_black.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_black));
        m_blackWnd = win32::hwndOf(&m_black);
    }
    // The picture at a rectangle of the window, read back at the camera's size.
    mediaengine::PatternInfo patternAt(const QRect &r)
    {
        const QImage shot = m_black.grab().toImage().copy(r);
        return mediaengine::decodePattern(shot.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    bool blackAt(const QPoint &point) { return qGray(m_black.grab().toImage().pixel(point)) < 30; }

    QWidget m_black;
    std::uint32_t m_blackWnd = 0;
};

TEST_F(PreviewHost, ShowsTheCameraInTheWindowWhereItIsToldTo)
{
    void *h = m_api.Preview_Create();
    ASSERT_NE(h, nullptr);
    HostRect r{1, 1, 241, 181};
    ASSERT_EQ(m_api.Preview_Start(h, 0, m_blackWnd, r), 10) << logText().toStdString();
    mediaengine::PatternInfo seen;
    EXPECT_TRUE(waitFor([&] { return (seen = patternAt(QRect(1, 1, 240, 180))).valid; }));
    EXPECT_EQ(seen.userId, "camera");
    EXPECT_TRUE(blackAt(QPoint(300, 250)));

    HostRect zoom{10, 20, 110, 95};
    EXPECT_EQ(m_api.Preview_Zoom(h, zoom), 1);
    EXPECT_TRUE(waitFor([&] { return patternAt(QRect(10, 20, 100, 75)).valid; }));
    EXPECT_TRUE(waitFor([&] { return blackAt(QPoint(200, 150)); }));

    EXPECT_EQ(m_api.Preview_ChangeWnd(h, 0), 1);
    EXPECT_TRUE(waitFor([&] { return blackAt(QPoint(50, 50)); }));
    EXPECT_TRUE(logText().contains("changscreen finish\r\n"));
    m_api.Preview_Close(h);
}

TEST_F(PreviewHost, ACameraPastTheLastFailsAtTheAddStep)
{
    void *h = m_api.Preview_Create();
    HostRect r{1, 1, 241, 181};
    EXPECT_EQ(m_api.Preview_Start(h, 1, m_blackWnd, r), -30);
    m_api.Preview_Close(h);
}

// Records the library cannot record from: each fails at its own step, a frame rate of 0
// counts as 1 rather than dividing by it, and one past 1000 has no frame period. A profile the writer refuses is not a failure of its
// own: the writer then has no inputs, and the audio connection is the step that fails.
struct StartCase
{
    const char *name;
    int captureWidth;
    int videoBitRate;
    int frameRate;
    bool unwritablePath;
    int result;
    const char *logLine;
};

void PrintTo(const StartCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecorderStart : public RecorderHost, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(RecorderStart, GivesTheStepsResult)
{
    const StartCase c = GetParam();
    void *h = m_api.Recorder_Create();
    _RecParam p = param(c.unwritablePath ? QStringLiteral("/nonexistent-folder/x.wmv") : file("start.wmv"), 1);
    p.captureWidth = c.captureWidth;
    p.videoBitRate = c.videoBitRate;
    p.frameRate = c.frameRate;
    EXPECT_EQ(m_api.Recorder_Start(h, 1, p), c.result);
    const qint64 start = m_window.clockMs();
    // Whatever the build gave, the frame path takes a picture (after a failed build it ends at the
    // idle or missing frame source); a recording that runs goes on for a second.
    std::vector<unsigned char> frame(size_t(kCapW) * kCapH * 4, 128);
    EXPECT_EQ(m_api.Recorder_PutExterWndData(h, frame.data(), int(frame.size()), kCapW, kCapH, 32, 1), 1);
    if (c.result == 1)
        EXPECT_TRUE(recordedTo(start, 1.2));
    m_api.Recorder_Destroy(h);
    EXPECT_TRUE(logText().contains(c.logLine)) << logText().toStdString();
    if (c.result == 1) {
        const probe::Streams s = probe::streams(file("start.wmv"));
        EXPECT_EQ(s.videoCodec, "wmv2");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RecorderStart,
    ::testing::Values(StartCase{"OddWidth", kCapW + 1, 1024, 20, false, -50, "Err: recorder setformat = "},
                      StartCase{"NoVideoBitRate", kCapW, 0, 20, false, -170, "Err: recorder::connect audio to asf w failed = "},
                      StartCase{"RunFails", kCapW, 1024, 20, true, -190, "Run hr = 80030005"},
                      StartCase{"FrameRateZero", kCapW, 1024, 0, false, 1, "Run hr = 0"},
                      StartCase{"FrameRatePastAThousand", kCapW, 1024, 1001, false, -50, "Err: recorder setformat = "}),
    [](const ::testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

TEST_F(RecorderHost, CropMarginsPastTheWindowGiveNoFrameAndOneLogLine)
{
    void *h = m_api.Recorder_Create();
    _RecParam p = param(file("cropped.wmv"), 1);
    p.cropLeft = p.cropRight = 250;
    ASSERT_EQ(m_api.Recorder_Start(h, 1, p), 1);
    // A second and more of the recording: several grabs have found nothing left.
    ASSERT_TRUE(recordedTo(m_window.clockMs(), 1.2));
    m_api.Recorder_Destroy(h);
    EXPECT_EQ(logText().count("Err: wndcap: nothing left"), 1) << logText().toStdString();
    // The frame source repeats its empty picture: a black video of the capture size.
    const QImage frame = probe::frameAt(file("cropped.wmv"), 0.8);
    ASSERT_EQ(frame.size(), QSize(kCapW, kCapH));
    EXPECT_TRUE(probe::whiteBox(frame, kCapH).isEmpty());
}

TEST_F(PreviewHost, AnEmptyWindowGetsAOnePixelPictureUntilTheRectangleSizesIt)
{
    QWidget empty(&m_black);
    empty.setGeometry(5, 5, 0, 0);
    empty.show();
    void *h = m_api.Preview_Create();
    HostRect r{1, 1, 241, 181};
    EXPECT_EQ(m_api.Preview_Start(h, 0, win32::hwndOf(&empty), r), 10);
    const QString log = logText();
    EXPECT_TRUE(log.contains("changscreen 3, wxh = 0x0x0x0\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("changscreen finish 2\r\n"));
    // Moved to the black window, the picture shows there.
    EXPECT_EQ(m_api.Preview_ChangeWnd(h, m_blackWnd), 1);
    EXPECT_EQ(m_api.Preview_Zoom(h, r), 1);
    EXPECT_TRUE(waitFor([&] { return patternAt(QRect(1, 1, 240, 180)).valid; }));
    m_api.Preview_Close(h);
}

TEST_F(PreviewHost, ASecondStartOnOneHandleShowsTheCameraInItsOwnWindowOnly)
{
    // The second start builds a new graph on the same camera; the first graph's picture goes
    // with its graph.
    QWidget second(&m_black);
    second.setGeometry(150, 0, 250, 300);
    QPalette pal = second.palette();
    pal.setColor(QPalette::Window, Qt::black);
    second.setPalette(pal);
    second.setAutoFillBackground(true);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    void *h = m_api.Preview_Create();
    HostRect r{1, 1, 121, 91};
    ASSERT_EQ(m_api.Preview_Start(h, 0, m_blackWnd, r), 10) << logText().toStdString();
    EXPECT_TRUE(waitFor([&] { return patternAt(QRect(1, 1, 120, 90)).valid; }));

    ASSERT_EQ(m_api.Preview_Start(h, 0, win32::hwndOf(&second), r), 10) << logText().toStdString();
    EXPECT_TRUE(waitFor([&] { return patternAt(QRect(151, 1, 120, 90)).valid; }));
    EXPECT_TRUE(waitFor([&] { return blackAt(QPoint(60, 45)); }));
    m_api.Preview_Close(h);
}

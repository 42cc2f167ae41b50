/*
 * Gives each test a fresh ZEGO context and the means to see what it did. SetUp resets the engine
 * and the journal, signs in, enters a class and starts the context; TearDown takes this apart in
 * reverse. Tests then drive the context through session signals and check the journal lines or the
 * user decoded from a rendered window. State is shared through process-wide objects, so the resets
 * at both ends keep one test from reaching into the next.
 */
#pragma once
// A signed-in teacher in a class with the ZEGO engine current on the stand-in media engine;
// the SDK has reported its start and the journal starts empty for each test.
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/streamcontext/StreamGlobals.h"
#include "adapter/zegoadapter/ZegoStreamContext.h"

#include "tests/ContextFixture.h"

#include <media/engine/MediaEngine.h>
#include <media/zego/ZegoAVKitJournal.h>

#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>

namespace zegotest {

// Reaches the current context the way only engines may.
struct CurrentContext : StreamContext
{
    // Null when no context is current or it is of another class, so code that may run before the
    // start must test it.
    static ZegoStreamContext *get() { return qobject_cast<ZegoStreamContext *>(currentContext()); }
};

inline QStringList journal()
{
    QStringList lines;
    for (const std::string &line : ZEGO::TEST::journal())
        lines << QString::fromStdString(line);
    return lines;
}

// Counts by prefix: with the lines a1, a2 and b1, the start a gives 2. An empty start counts all
// lines.
inline int journalCount(const QString &start)
{
    int count = 0;
    for (const QString &line : journal())
        if (line.startsWith(start))
            ++count;
    return count;
}

// Entries of extra replace defaults with the same key and add the others, so a test names just
// what differs.
inline QString configJson(const QByteArray &signature = QByteArray(32, '\x5a'), const QJsonObject &extra = {})
{
    QJsonObject config{{"appId", "1739"},
                       {"userId", "t1"},
                       {"appSignature", QString::fromLatin1(signature.toBase64())},
                       {"businessType", 0},
                       {"forLargeClass", "false"},
                       {"streamServerUrl", ""},
                       {"needRtmpPlayer", "false"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        config.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
}

// A null area means the whole window. The result is empty both when nothing was rendered and when
// no pattern can be decoded.
inline QString userShownIn(WId window, const QRect &area = QRect())
{
    QImage image = mediaengine::Engine::instance().renderedFrame(window);
    if (!area.isNull() && !image.isNull())
        image = image.copy(area);
    const mediaengine::PatternInfo info =
        image.isNull() ? mediaengine::PatternInfo() : mediaengine::decodePattern(image);
    return info.valid ? QString::fromStdString(info.userId) : QString();
}

class ZegoFixture : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        mediaengine::Control::reset();
        ZEGO::TEST::reset();
        start();
        signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"institutionId", 7}, {"status", 2}});
        setMaxSeatCount(6);
        if (startEngine) {
            ZegoStreamContext::initialize(configJson());
            ASSERT_TRUE(StreamContext::isInitialized());
            // The side channel starts some time after initialize, so the wait must come before the
            // journal is cleared.
            ASSERT_TRUE(qortest::waitUntil([] { return zego() && zego()->isSideChannelStarted(); }));
        }
        // Drops the lines of the start, so that counts cover the test's own calls.
        ZEGO::TEST::clearJournal();
    }
    void TearDown() override
    {
        StreamContext::uninitialize();
        // Objects given to deleteLater are destroyed now, while the contexts and the engine still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StreamContext::destroyContexts();
        ZEGO::TEST::reset();
        mediaengine::Control::reset();
        ContextFixture::TearDown();
    }
    static ZegoStreamContext *zego() { return CurrentContext::get(); }
    // Needs a current context, so it must not be called with startEngine off before the test has
    // started one.
    ZegoSignalObject *relay() const { return zego()->signalObject(); }
    // Enters the stream room and waits for the channel login.
    void enterRoom(const QString &room = QStringLiteral("room1"))
    {
        emit StreamSession::instance()->signal_joinRoom(room);
        // A failed wait leaves just this helper; the calling test runs on unless it checks for the
        // failure.
        ASSERT_TRUE(qortest::waitUntil([] { return zego()->isJoinedChannel(); }));
    }

    // Read in SetUp, so a derived fixture must turn it off before that runs, for example in its
    // constructor.
    bool startEngine = true;
};

} // namespace zegotest

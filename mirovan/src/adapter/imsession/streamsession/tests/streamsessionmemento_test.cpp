// The session's construction and room id, and the memento's device-state removal and reset.
#include "StreamSessionFixture.h"

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

// The first tests work on a bare StreamSessionMemento without a session: they fill its maps and
// flags, call one removal or clear, and compare what is left. The Construction tests then use the
// session fixture to check the state a new session starts in, how the media room's signals set and
// drop its room id, and what instance() returns once it is deleted.
class Memento : public ::testing::Test
{
protected:
    StreamSessionMemento memento;

    void fill()
    {
        memento.mDeviceStatusMsgs = {{"_u1_1", "a"}, {"_u1_2", "b"}, {"_u2_1", "c"}, {"_u10_1", "d"}, {"_U1_1", "e"}};
    }
};

TEST_F(Memento, RemovingDeviceStatusIsAPlainCaseSensitivePrefixTest)
{
    // The second value lists the keys that remain. The prefix is "_" plus the url with no closing
    // "_", so "u1" matches _u10_1 as well as _u1_1, while _U1_1 stays. An empty url leaves "_",
    // which matches every key.
    const QList<QPair<QString, QStringList>> cases = {
        {"u1", {"_U1_1", "_u2_1"}},
        {"u2", {"_U1_1", "_u10_1", "_u1_1", "_u1_2"}},
        {"u3", {"_U1_1", "_u10_1", "_u1_1", "_u1_2", "_u2_1"}},
        {"", {}},
    };
    for (const auto &c : cases) {
        fill();
        memento.mLocalStreams = {{"u1", "add"}};
        memento.mRemoteStreams = {{"u1", "add"}};
        memento.mVideoMutedActors = {{"s1", true}};
        memento.mAudioMuted = true;
        memento.removeStreamDeviceStatus(c.first);
        QStringList keys = memento.mDeviceStatusMsgs.keys();
        // Byte order puts _U1_1 first, and _u10_1 before _u1_1 because "0" sorts before "_"; the
        // lists above follow it.
        keys.sort();
        EXPECT_EQ(keys, c.second) << c.first.toStdString();
        EXPECT_EQ(memento.mLocalStreams.size() + memento.mRemoteStreams.size() + memento.mVideoMutedActors.size(), 3);
        EXPECT_TRUE(memento.mAudioMuted);
    }
}

TEST_F(Memento, ClearEmptiesEverything)
{
    // Clearing an empty memento must work too.
    memento.clear();
    fill();
    memento.mLocalStreams = {{"u1", "add"}};
    memento.mRemoteStreams = {{"u2", "add"}};
    memento.mVideoMutedActors = {{"s1", true}};
    memento.mAudioMuted = memento.mAudioMutedForAll = memento.mVideoMuted = true;
    memento.clear();
    EXPECT_TRUE(memento.mLocalStreams.isEmpty() && memento.mRemoteStreams.isEmpty() &&
                memento.mDeviceStatusMsgs.isEmpty() && memento.mVideoMutedActors.isEmpty());
    EXPECT_FALSE(memento.mAudioMuted || memento.mAudioMutedForAll || memento.mVideoMuted);
}

class Construction : public StreamSessionFixture
{
};

TEST_F(Construction, ANewSessionHasNoRoomSendsNothingAndReceives)
{
    enter();
    EXPECT_FALSE(session->isInStreamRoom());
    EXPECT_TRUE(session->streamRoomId().isEmpty());
    EXPECT_FALSE(session->isSendEnabled());
    EXPECT_TRUE(session->isReceiveEnabled());
    session->addStream("own", StreamTypeVideo, 1);
    EXPECT_TRUE(signalling->sent.isEmpty());
    SignalLog log(session.get());
    session->processReceivedMessage(R"({"api":"bmirror","value":1})", "t1");
    EXPECT_EQ(log.entries(), QStringList{"signal_mirrorCommand(true)"});
}

TEST_F(Construction, TheRoomIdFollowsTheMediaRoomSignals)
{
    emit session->signal_enteredStreamRoom("r1");
    EXPECT_EQ(session->streamRoomId(), "r1");
    // An empty id does not replace the room known so far.
    emit session->signal_enteredStreamRoom("");
    EXPECT_EQ(session->streamRoomId(), "r1");
    // Leaving drops the id even though the signal names another room than r1.
    emit session->signal_leftStreamRoom("other");
    EXPECT_TRUE(session->streamRoomId().isEmpty());
}

TEST_F(Construction, ADeletedSessionIsNoLongerCurrent)
{
    EXPECT_EQ(StreamSession::instance(), session.get());
    session.reset();
    EXPECT_EQ(StreamSession::instance(), nullptr);
}

} // namespace

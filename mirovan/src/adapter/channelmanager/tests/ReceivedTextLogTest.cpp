// Whatever a room member or the server sends, the client's log grows by a bounded amount and each
// of its lines stays one line: the text goes from the carrier through the channel manager, the
// dual-carrier agent, the classroom session and the stream and tool sessions, and every log line
// on the way carries it cut and escaped.
#include "ChannelTestSupport.h"

namespace {

using qortest::waitUntil;

class ReceivedTextLogTest : public channeltest::ReceivingFixture
{
protected:
    enum class Path { Stream, ServerPush, Unusual, Members };

    void deliver(Path path, const QByteArray &text, const QByteArray &sender = "t1")
    {
        fake->fromNetworkThread([&](MsgChannelNotifyFrom *n, OnlineMembersNotify *m) {
            switch (path) {
            case Path::Stream: n->onReciveStreamFrom("stream", text, sender); break;
            case Path::ServerPush: n->onServerPushMessage("kick_off", text); break;
            case Path::Unusual: n->onRecvUnusualNOtify(text); break;
            case Path::Members: m->onRecvOnlineMemberData(text); break;
            }
        });
    }

    // A message behind the case on the same roads (the session's and the deferred one), waited for.
    void waitForMarker(qortest::LogCapture &capture)
    {
        const QByteArray marker = "marker-" + QByteArray::number(++markers);
        deliver(Path::Stream, R"({"api":"mark","n":")" + marker + R"("})");
        fake->fromNetworkThread([&](MsgChannelNotifyFrom *n, OnlineMembersNotify *) {
            n->onServerPushMessage("award", R"({"mark":")" + marker + R"("})");
        });
        ASSERT_TRUE(waitUntil([&] {
            return capture.contains("processReceivedMessage:{\"api\":\"mark\",\"n\":\"" + marker) &&
                   capture.contains("onControlMessageReceived:{\"mark\":\"" + marker);
        }));
    }

    int markers = 0;
};

TEST_F(ReceivedTextLogTest, AnyReceivedTextKeepsTheLogSmallAndItsLinesWhole)
{
    const QByteArray mb20(20 * 1024 * 1024, 'y');
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    const QByteArray deepObject = QByteArray("{\"api\":\"join\",\"actorId\":") + QByteArray(100000, '[') +
                                  QByteArray(100000, ']') + "}";
    const struct
    {
        const char *name;
        Path path;
        QByteArray text;
    } cases[] = {
        {"20 MB not JSON", Path::Stream, "{\"api\":\"" + mb20},
        {"20 MB join of another member", Path::Stream, R"({"api":"join","actorType":"student","actorId":")" + mb20 + "\"}"},
        {"20 MB tool command", Path::Stream, R"({"api":"onlineDoc","command":")" + mb20 + "\"}"},
        {"20 MB stream command", Path::Stream, R"({"api":"addStream","url":")" + mb20 + "\"}"},
        {"not JSON", Path::Stream, "not json at all"},
        {"NUL and line ends", Path::Stream, R"({"api":"join","actorType":"student","actorId":"a\u0000b\nc\rd"})"},
        {"deep nesting", Path::Stream, deep},
        {"deep nesting in an object", Path::Stream, deepObject},
        {"20 MB server push", Path::ServerPush, "{\"uid\":\"" + mb20 + "\"}"},
        {"20 MB unusual notice", Path::Unusual, mb20},
        {"NUL in an unusual notice", Path::Unusual, R"({"mtype":"user_delete","message":"{\"userid\":\"u\\u0000v\"}"})"},
        {"20 MB member list", Path::Members, mb20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qortest::LogCapture capture;
        deliver(c.path, c.text);
        ASSERT_NO_FATAL_FAILURE(waitForMarker(capture));
        qortest::expectLinesWholeAndBounded(capture, 64 * 1024);
    }
}

} // namespace

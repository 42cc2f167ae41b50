/*
 * Checks a room message service without a network: how its sender numbers messages, what it hands
 * to the host's callback, and how recorded frames are played back. Sends stop at a connection with
 * no socket, so those tests look at return values, the counter and the log. Received messages go
 * in through dispatchMessage and recorded bytes through replayMessage; the callback collects what
 * is recorded and a signal spy collects what is delivered.
 */
#include "NetTestSupport.h"

#include "TestSupport.h"
#include "interface/VirovovuInterface.h"
#include "new_net/LinkMsg.h"
#include "new_net/MessageFactory.h"
#include "new_net/PatchedMouseMsg.h"
#include "new_net/PermissionMsg.h"
#include "new_net/RoomMessageService.h"
#include "new_net/VirovovuMouseMsg.h"
#include "new_net/VirovovuRevertMsg.h"

#include <QSignalSpy>

#include "interface/tests/NullRoomNotify.h"

#include <gtest/gtest.h>

using nettest::bytesOf;

namespace {

// The host's notify callback as far as the service uses it: recordings and reports.
class RecordingNotify : public NullRoomNotify
{
public:
    void onRecordMessage(const QByteArray &data) override { recorded.append(data); }
    void onReport(QString &text) override { reports.append(text); }

    QList<QByteArray> recorded;
    QStringList reports;
};

qint32 commandOf(const QByteArray &frame)
{
    return qFromBigEndian<qint32>(frame.constData() + 4);
}

} // namespace

TEST(Sender, DisabledSenderRefusesSilentlyWithoutCounting)
{
    net::RoomMessageService service;
    service.setOnline(false);
    qortest::LogCapture log;
    // Both refusals in these sender tests return 0. The counter and the log tell them apart:
    // offline the send ends before a serial is used and nothing is logged.
    EXPECT_EQ(service.messageSender()->sendMessage(QSharedPointer<net::SetPermissionMsg>::create(), true, false), 0);
    EXPECT_EQ(service.messageSender()->counter(), 0u);
    EXPECT_FALSE(log.contains(QStringLiteral("sendMessage failure")));
}

TEST(Sender, RefusedBytesStillAdvanceTheCounter)
{
    net::RoomMessageService service; // no socket yet: the connection refuses every frame
    qortest::LogCapture log;
    EXPECT_EQ(service.messageSender()->sendMessage(QSharedPointer<net::SetPermissionMsg>::create(), true, false), 0);
    // The serial is used up although no byte left, so a gap in serials does not prove that a frame
    // was lost on the way.
    EXPECT_EQ(service.messageSender()->counter(), 1u);
    EXPECT_TRUE(log.contains(QStringLiteral("sendMessage failure:MsgId=3")));
    // Before any enter, a refused send does not start a connection with empty parameters.
    EXPECT_EQ(service.connection()->state(), net::RoomConnection::Idle);
}

TEST(Sender, SerialOneComesTwiceAfterTheCounterWraps)
{
    net::RoomMessageService service;
    net::MessageSender *sender = service.messageSender();
    // The counter holds the last serial used. From 0xFFFFFFFE the three sends give 0xFFFFFFFF, 1
    // and 1: zero is not handed out at the wrap, and the repeated 1 means a serial is no unique
    // key there.
    sender->setCounter(0xFFFFFFFEu);
    auto a = QSharedPointer<net::SetPermissionMsg>::create();
    auto b = QSharedPointer<net::SetPermissionMsg>::create();
    auto c = QSharedPointer<net::SetPermissionMsg>::create();
    sender->sendMessage(a, true, false);
    sender->sendMessage(b, true, false);
    sender->sendMessage(c, true, false);
    // The serial is written into the caller's own message object, even though the connection
    // refuses the frame.
    EXPECT_EQ(a->serialId(), 0xFFFFFFFFu);
    EXPECT_EQ(b->serialId(), 1u);
    EXPECT_EQ(c->serialId(), 1u);
}

TEST(Service, WithoutCallbackNothingIsRecordedOrReported)
{
    net::RoomMessageService service;
    // The test passes by getting to its end: recording and reporting must both cope with no
    // callback being set.
    service.dispatchMessage(net::cmd::VirovovuMouseNotify, net::createVirovovuMessage(net::cmd::VirovovuMouseNotify));
    service.messageSender()->sendReport(QStringLiteral("r"));
    SUCCEED();
}

TEST(Service, ReceivedMessagesAreRecordedByTheirKind)
{
    net::RoomMessageService service;
    RecordingNotify notify;
    service.setNotifyCallBack(&notify);
    struct Case
    {
        qint32 id;
        bool recorded;
    };
    // The kind decides, not the word Notify in the name: ReStaticDabloNotify is not recorded,
    // while the stroke, pointer, enter and room-destroyed notices are. Answers and heartbeats stay
    // out as well.
    const Case cases[] = {
        {net::cmd::VirovovuMouseNotify, true}, {net::cmd::VirovovuMouseMoveNotify, true},
        {net::cmd::EnterRoomNotify, true},     {net::cmd::DestoryRoomNotify, true},
        {net::cmd::VirovovuMouseAck, false},   {net::cmd::S2C_RequestPatchedMouse, false},
        {net::cmd::PintSyn, false},            {net::cmd::ErrorAck, false},
        {net::cmd::ReStaticDabloNotify, false}, {net::cmd::RequestPatchedMouseAck, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared for each case, so a size of 1 or 0 belongs to this message alone.
        notify.recorded.clear();
        net::MessagePtr msg = net::createVirovovuMessage(c.id);
        service.dispatchMessage(c.id, msg);
        ASSERT_EQ(notify.recorded.size(), c.recorded ? 1 : 0);
        if (c.recorded)
            EXPECT_EQ(notify.recorded.first(), bytesOf(*msg));
    }
}

TEST(Service, ReportsReachTheHost)
{
    net::RoomMessageService service;
    RecordingNotify notify;
    service.setNotifyCallBack(&notify);
    service.messageSender()->sendReport(QStringLiteral("page report"));
    EXPECT_EQ(notify.reports, QStringList{QStringLiteral("page report")});
}

TEST(Service, RecordedRequestsReplayAsTheNoticesOthersReceived)
{
    net::RoomMessageService service;
    RecordingNotify notify;
    service.setNotifyCallBack(&notify);
    QSignalSpy spy(&service, &net::RoomMessageService::OnMessageReceived);

    net::VirovovuMouseMsg stroke;
    stroke.setUserId(4);
    stroke.setBrush(std::make_unique<BrushData>());
    service.replayMessage(bytesOf(stroke));
    ASSERT_EQ(spy.count(), 1);
    // A recorded request comes back as the notice other users would have got. The signal carries
    // the notice's id while the message keeps the request's id from the frame, so a receiver has
    // to choose its handling by the signal's first argument.
    EXPECT_EQ(spy.at(0).at(0).toInt(), net::cmd::VirovovuMouseNotify);
    auto notice = spy.at(0).at(1).value<net::MessagePtr>().dynamicCast<net::VirovovuMouseMsgNotify>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->commandId(), net::cmd::VirovovuMouse); // as written in the frame
    EXPECT_EQ(notice->userId(), 4);

    net::VirovovuRevertMsg revert;
    revert.setField(0, 1);
    revert.setField(1, 2);
    revert.setField(2, 3);
    revert.setSerialId(31);
    service.replayMessage(bytesOf(revert));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), net::cmd::VirovovuRevertNotify);
    auto revertNotice = spy.at(1).at(1).value<net::MessagePtr>().dynamicCast<net::VirovovuRevertMsgNotify>();
    ASSERT_TRUE(revertNotice);
    EXPECT_EQ(revertNotice->serialId(), 31u);
    // The notice has one field more, in front: request fields 0 to 2 arrive as fields 1 to 3, and
    // field 0 stays 0. Reading the request's bytes straight into the notice's fields would shift
    // each value by one.
    EXPECT_EQ((QList<qint32>{revertNotice->field(0), revertNotice->field(1), revertNotice->field(2),
                             revertNotice->field(3)}),
              (QList<qint32>{0, 1, 2, 3}));

    net::S2C_RequestPatchedMouseMsgAck package;
    service.replayMessage(bytesOf(package));
    ASSERT_EQ(spy.count(), 3);
    // Stroke packages are mapped too: the S2C form is delivered under the id of the plain answer.
    EXPECT_EQ(spy.at(2).at(0).toInt(), net::cmd::RequestPatchedMouseAck);

    // Replays are not recorded again.
    EXPECT_TRUE(notify.recorded.isEmpty());
}

TEST(Service, ReplayOfAnUnknownIdDeliversNothing)
{
    net::RoomMessageService service;
    QSignalSpy spy(&service, &net::RoomMessageService::OnMessageReceived);
    qortest::LogCapture log;
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    // Length and layout are valid, so id 10 alone stops the delivery.
    out << qint32(20) << qint32(10) << quint32(1) << qint32(8) << qint32(0);
    service.replayMessage(frame);
    EXPECT_TRUE(log.contains(QStringLiteral("not supported commandid:10")));
    // Two bytes cannot even hold the total length. The size is given because a plain C string
    // would end at the first zero byte.
    service.replayMessage(QByteArray("\x00\x00", 2));
    EXPECT_EQ(spy.count(), 0);
}

TEST(Service, ReplayOfACutFrameDeliversNothing)
{
    net::RoomMessageService service;
    QSignalSpy spy(&service, &net::RoomMessageService::OnMessageReceived);
    qortest::LogCapture log;
    net::VirovovuMouseMsg stroke;
    stroke.setBrush(std::make_unique<BrushData>());
    QByteArray frame = bytesOf(stroke);
    // The total length still counts the four bytes removed. Replay gets one frame at a time and
    // does not wait for more, so the cut shows up as a failed read.
    frame.chop(4);
    service.replayMessage(frame);
    EXPECT_TRUE(log.contains(QStringLiteral("read msg failed :10005")));
    EXPECT_EQ(spy.count(), 0);
}

TEST(Service, TeachersJoinAndLeaversGoFromThePermissionMap)
{
    net::RoomMessageService service;
    service.addTeacher(5);
    // A teacher enters the map with permission 3.
    EXPECT_EQ(service.userPermissions().value(5), 3);
    service.removeUser(5);
    // Joining again after leaving gives one entry, not a leftover plus a new one.
    service.addTeacher(5);
    EXPECT_EQ(service.userPermissions().size(), 1);
    service.removeUser(5);
    EXPECT_TRUE(service.userPermissions().isEmpty());
}

// The host's objects the library calls back: what QueryInterface answers, who frees them, the
// picture uploads of the delegate, and the area callback's reference count.
#include "VirovovuFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "controller/connectstatehandler/ConnectStateHandler.h"
#include "report/ReportFunctions.h"
#include "virovovu/VirovovuCallbacks.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuRoomDelegate.h"
#include "view/common/ToastTipManager.h"

#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace virovovutest;

namespace {

// The library's side of one upload.
class UploadCallback : public Virovovu::IRoomUploadImageCallback
{
public:
    // The delegate only calls AddRef, done and Release on an upload callback, so refusing every
    // query is enough here.
    bool QueryInterface(int, void **) override { return false; }
    long AddRef() override { return ++refs; }
    // Releasing only counts and never deletes: the tests keep these callbacks on the stack and
    // read refs after the delegate has let go.
    long Release() override { return --refs; }
    void done(bool ok, const QString &error, const QString &url) override { answers.append({ok, error, url}); }

    struct Answer
    {
        bool ok;
        QString error;
        QString url;
    };
    // Starts at 1 for the library's own reference, so 2 means the delegate holds one as well and 1
    // means it has given it back.
    long refs = 1;
    // Every answer is kept, not just the last, so that a callback answered twice shows up as a
    // size of 2.
    QList<Answer> answers;
};

// Records the uploads the delegate asks for; the test ends them.
class UploadService : public contexttest::ScriptedService
{
public:
    struct Call
    {
        QString provider;
        UploadPicInfo info;
        // Filled by position from the arguments of uploadPicture; all four are strings, so a
        // swapped order would still compile.
        QString institution, user, lesson, token;
    };
    QList<Call> calls;
    // Records the request and ends nothing, so the upload stays pending in the delegate until a
    // test calls finish.
    UploadPicResult uploadPicture(const QString &provider, const UploadPicInfo &info, const QString &institutionId,
                                  const QString &userId, const QString &lessonId, const QString &token) override
    {
        calls.append({provider, info, institutionId, userId, lessonId, token});
        return {};
    }
};

class CallbacksTest : public VirovovuFixture
{
protected:
    // Not owned: the client context owns the service, and the pointer holds until the service is
    // replaced.
    UploadService *uploads = nullptr;
    void SetUp() override
    {
        VirovovuFixture::SetUp();
        auto service = std::make_unique<UploadService>();
        // Taken before the move, which leaves the local pointer null.
        uploads = service.get();
        // Has to happen before a test builds its delegate, because the delegate's receiver
        // connects, in its constructor, to the service current at that moment.
        context()->replaceBusinessService(std::move(service));
    }
    // Plays the end of an upload. Sender and receiver live in the test's thread, so the slot runs
    // directly and the delegate has answered by the time this returns. The two zeros are the
    // picture's size, which the receiver ignores.
    void finish(const QString &tag, const QString &name, const QString &url)
    {
        emit context()->getBusinessService()->signal_UploadpicFinished(tag, name, url, 0, 0);
    }
};

} // namespace

TEST_F(CallbacksTest, RoomCallbacksAnswerEveryQueryWithThemselvesAndAreNotFreedByReleases)
{
    VirovovuRoom room;
    VirovovuRoomCallBack operate(&room);
    VirovovuNotifyBack notify(&room);
    for (int id : {0, 1001, 1002, 1003, 1006}) {
        // Starts as a non-null pointer to something else, so a query that left it untouched would
        // fail the comparison below.
        void *out = &room;
        EXPECT_TRUE(operate.QueryInterface(id, &out)) << id;
        EXPECT_EQ(out, static_cast<Virovovu::IRoomOperateCallBack *>(&operate));
        out = &room;
        EXPECT_TRUE(notify.QueryInterface(id, &out)) << id;
        EXPECT_EQ(out, static_cast<Virovovu::IRoomNotifyCallBack *>(&notify));
    }
    // A null out is still answered with true here, whereas the delegate's QueryInterface returns
    // false for it.
    EXPECT_TRUE(notify.QueryInterface(1003, nullptr));
    EXPECT_EQ(operate.AddRef(), 1);
    // The answers 1 and 2 are constants, not counts, which is why a second Release below gives 2
    // again. These objects are on the stack, so a Release that freed them would be fatal.
    EXPECT_EQ(operate.Release(), 2);
    EXPECT_EQ(notify.Release(), 2);
    EXPECT_EQ(notify.Release(), 2);

    VirovovuRoomDelegate delegate(&room);
    void *out = nullptr;
    EXPECT_TRUE(delegate.QueryInterface(Virovovu::IID_RoomDelegate, &out));
    EXPECT_EQ(out, static_cast<Virovovu::IRoomDelegate *>(&delegate));
    // At this point out still holds the delegate from the query before, so finding null afterwards
    // proves that a refusal clears it.
    EXPECT_FALSE(delegate.QueryInterface(Virovovu::IID_Room, &out));
    EXPECT_EQ(out, nullptr);
}

TEST_F(CallbacksTest, CallbacksForwardUntilDetached)
{
    VirovovuRoom room;
    VirovovuRoomCallBack operate(&room);
    VirovovuNotifyBack notify(&room);
    QSignalSpy shown(&room, &VirovovuRoom::NotifyShowDoc);
    QSignalSpy pulls(&room, &VirovovuRoom::signal_pullStaticStrokesBegin);
    QSignalSpy lost(&room, &VirovovuRoom::signal_virovovuDisconnect);
    notify.onNotifyShowArea("doc", 2);
    operate.pullStaticStrokesBegin();
    notify.notifyDisconnection();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(pulls.count(), 1);
    EXPECT_EQ(lost.count(), 1);
    // The room stays alive after this, so counts that remain at 1 can only come from the
    // detaching.
    notify.detach();
    operate.detach();
    notify.onNotifyShowArea("doc", 3);
    operate.pullStaticStrokesBegin();
    notify.notifyDisconnection();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(pulls.count(), 1);
    EXPECT_EQ(lost.count(), 1);
}

TEST_F(CallbacksTest, ALostAndRegainedConnectionReachesTheBoardTheFrameTheStateHandlerAndTheReports)
{
    struct Case {
        const char *newVirovovu;
        // Whether the frame signal is expected: only when the newVirovovu setting is "true".
        bool frameTold;
    };
    const Case cases[] = {{"true", true}, {"false", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.newVirovovu);
        // The sink, the frequency filter and the state handler outlive one pass of the loop, so
        // what the first case left in them is cleared before the second.
        sink.clear();
        FrequencyFilter::instance()->clear();
        context()->setConfigValue("newVirovovu", c.newVirovovu);
        ConnectStateHandler::instance()->reset();
        ConnectStateHandler::instance()->start();
        VirovovuRoom room;
        VirovovuNotifyBack notify(&room);
        QSignalSpy lost(&room, &VirovovuRoom::signal_virovovuDisconnect);
        QSignalSpy back(&room, &VirovovuRoom::signal_virovovuReconnect);
        QSignalSpy frame(NotificationCenter::instance(), &NotificationCenter::signal_enableVirovovuFrame);
        QSignalSpy net(NotificationCenter::instance(), &NotificationCenter::signal_net_disconnect);

        // Before the whiteboard was joined a drop is not reported, but still handled.
        notify.notifyDisconnection();
        EXPECT_EQ(lost.count(), 1);
        ASSERT_EQ(net.count(), 1);
        // takeFirst also removes the entry, so the later count of 2 on this spy covers just the
        // second drop and the reconnection.
        EXPECT_TRUE(net.takeFirst().first().toBool());
        FrequencyFilter::instance()->clear(); // a wrong report of that drop would not hide this one
        reportVirovovuEnterRoom(2);
        notify.notifyDisconnection();
        notify.notifyConnection();
        EXPECT_EQ(lost.count(), 2);
        EXPECT_EQ(back.count(), 1);
        ASSERT_EQ(net.count(), 2);
        EXPECT_TRUE(net.at(0).first().toBool());
        EXPECT_FALSE(net.at(1).first().toBool());
        if (c.frameTold) {
            // Nothing was taken from this spy, so it still holds the drop before joining: false,
            // false, then true for the reconnection.
            ASSERT_EQ(frame.count(), 3);
            EXPECT_FALSE(frame.at(0).first().toBool());
            EXPECT_FALSE(frame.at(1).first().toBool());
            EXPECT_TRUE(frame.at(2).first().toBool());
        } else {
            EXPECT_TRUE(frame.isEmpty());
        }
        // Beacons reach the sink over a loopback connection, so the test waits for all three kinds
        // before counting them.
        ASSERT_TRUE(sink.waitFor([&](const QList<qortest::Beacon> &) {
            return !events("dablo_join").isEmpty() && !events("dablo_disconnect").isEmpty() &&
                   !events("dablo_reconnect").isEmpty();
        }));
        // Two drops were notified but one beacon is expected, since the first came before
        // reportVirovovuEnterRoom.
        EXPECT_EQ(events("dablo_disconnect").size(), 1);
        // The next pass again expects its first drop to go unreported, so the join must be undone
        // here.
        reportVirovovuLeaveRoom();
        ConnectStateHandler::instance()->reset();
    }
}

TEST_F(CallbacksTest, EachPictureIsUploadedUnderItsOwnNameAndAnsweredWithItsAddress)
{
    // A null host will do, as the delegate stores it but does not use it for uploads.
    VirovovuRoomDelegate delegate(nullptr);
    UploadCallback first, second;
    delegate.uploadImage("/tmp/a.png", &first);
    delegate.uploadImage("/tmp/b.jpg", &second);
    ASSERT_EQ(uploads->calls.size(), 2);
    const UploadService::Call a = uploads->calls[0];
    EXPECT_EQ(a.provider, "dablo");
    EXPECT_EQ(a.info.sendertag, "dablo");
    EXPECT_EQ(a.info.localPath, "/tmp/a.png");
    EXPECT_TRUE(a.info.filename.endsWith(".png"));
    // A UUID without braces has 36 characters and ".png" adds 4, so the name is 40 long.
    EXPECT_EQ(a.info.filename.size(), 36 + 4);
    EXPECT_TRUE(uploads->calls[1].info.filename.endsWith(".jpg"));
    // Compares the UUID parts alone; the whole names would differ by their suffixes anyway.
    EXPECT_NE(a.info.filename.left(36), uploads->calls[1].info.filename.left(36));
    EXPECT_EQ(a.user, "1001");
    EXPECT_EQ(a.lesson, "c1");
    EXPECT_EQ(first.refs, 2);

    // Another part's upload of the same name, then the one with an address, then a failure.
    finish("chat", a.info.filename, "http://x/elsewhere");
    // The foreign tag is turned away before the name is taken from the pending map, so the next
    // call can still answer this upload.
    EXPECT_TRUE(first.answers.isEmpty());
    finish("dablo", a.info.filename, "http://x/a.png");
    ASSERT_EQ(first.answers.size(), 1);
    EXPECT_TRUE(first.answers[0].ok);
    EXPECT_EQ(first.answers[0].url, "http://x/a.png");
    EXPECT_EQ(first.refs, 1);
    // An empty address is how a failed upload is recognised: done gets false, and the reference is
    // released just as on success.
    finish("dablo", uploads->calls[1].info.filename, QString());
    ASSERT_EQ(second.answers.size(), 1);
    EXPECT_FALSE(second.answers[0].ok);
    EXPECT_EQ(second.refs, 1);
    finish("dablo", a.info.filename, "http://x/again");
    // The first answer removed the name from the pending map, so the repeated signal finds nothing
    // and the callback, already released, is not touched.
    EXPECT_EQ(first.answers.size(), 1);
}

TEST_F(CallbacksTest, UploadsPendingAtDeletionAreAnsweredAsFailedAndReleased)
{
    UploadCallback pending;
    {
        VirovovuRoomDelegate delegate(nullptr);
        delegate.uploadImage("/tmp/a.png", &pending);
        EXPECT_EQ(pending.refs, 2);
        // Called by hand here and once more by the destructor at the end of the block. The second
        // call finds the map empty, so refs is still 1 after the block, not 0.
        delegate.prepareDelete();
        EXPECT_EQ(delegate.pendingCount(), 0);
        ASSERT_EQ(pending.answers.size(), 1);
        EXPECT_FALSE(pending.answers[0].ok);
        EXPECT_TRUE(pending.answers[0].url.isEmpty());
        EXPECT_EQ(pending.refs, 1);
        // The receiver no longer listens.
        finish("dablo", uploads->calls[0].info.filename, "http://x/late");
        EXPECT_EQ(pending.answers.size(), 1);
    }
    EXPECT_EQ(pending.refs, 1);
}

TEST_F(CallbacksTest, TheAreaCallbackFreesItselfBelowOneAndIgnoresAGoneContext)
{
    VirovovuRoom room;
    // Created on the heap because the test deletes it while the callback is still referenced.
    auto *context = new VirovovuContext("doc", &room, nullptr);
    auto *callback = new VirovovuAreaCallBack(context);
    QPointer<VirovovuAreaCallBack> alive(callback);
    void *out = nullptr;
    EXPECT_TRUE(callback->QueryInterface(Virovovu::IID_AreaCallBack, &out));
    EXPECT_EQ(out, static_cast<Virovovu::IAreaCallBack *>(callback));
    EXPECT_FALSE(callback->QueryInterface(Virovovu::IID_Area, &out));
    // Unlike the upload callback above, this count starts at 0, so the first AddRef gives 1.
    EXPECT_EQ(callback->AddRef(), 1);
    EXPECT_EQ(callback->AddRef(), 2);
    EXPECT_EQ(callback->Release(), 1);
    QSignalSpy undo(context, &VirovovuContext::signals_UndoStateChanged);
    callback->onUndoStateChanged(true);
    EXPECT_EQ(undo.count(), 1);
    delete context;
    callback->onUndoStateChanged(false); // harmless
    // This drops the last reference and the callback deletes itself, so from here on only the
    // QPointer may be looked at.
    EXPECT_EQ(callback->Release(), 0);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(CallbacksTest, ActivationWarningsAreShownAtMostOnceInFiveSeconds)
{
    VirovovuRoom room;
    VirovovuContext context("doc", &room, nullptr);
    QWidget anchor;
    ToastTipManager::instance()->attach(&anchor, 0, 0);
    ToastTipManager::instance()->setReady();
    qortest::LogCapture log;
    for (int i = 0; i < 10; ++i)
        context.cannotWriteBeforeT8SActivate();
    // The ten calls run back to back, far inside five seconds, so a single toast line is expected
    // in the log.
    EXPECT_EQ(log.messages().filter("ToastTipManager::makeToast").size(), 1);
    // The manager is shared and outlives this test, while anchor is a local widget, so it is reset
    // while the widget still exists.
    ToastTipManager::instance()->reset();
}

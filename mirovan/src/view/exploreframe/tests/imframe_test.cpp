/*
 * Drives the chat frame with the signals it listens to, from the notification centre, the chat's
 * web channel and the online-list communicator, and checks its picture window, its layout, the
 * state of its input box and its effect on the signalling session. The session and those signal
 * sources are singletons or belong to the frame under test, so a frame reacts as soon as it is
 * listening. The session test therefore restores the state it found.
 */
#include "view/previewframe/tests/SeatFixture.h"

#include "TestHttpServer.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "view/chatviews/ChatInputFrame.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"
#include "view/chatviews/MyChatEdit.h"
#include "view/exploreframe/ImFrame.h"
#include "view/snapshootview/SnapImageViewer.h"

#include <QBuffer>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

using namespace seattest;

namespace {

class ImFrameTest : public SeatFixture
{
};

// An 8 by 6 PNG made in memory; the picture test expects exactly this size back from the viewer.
QByteArray pngBytes()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before save() can put the encoded picture into the byte
    // array.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(ImFrameTest, AChatPictureOpensFromTheWebOnlyAndOneWindowAtATime)
{
    enterAs("teacher");
    qortest::TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.route("/pic.png", qortest::TestHttpServer::Response::ok(pngBytes(), "image/png"));
    ImFrame frame(mainWindow.get());

    qortest::LogCapture log;
    // Each address fails in its own way: three have a scheme other than http, and the last has the
    // right scheme but no host. None may create a viewer, and each must log one refusal, hence the
    // count of 4.
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/pic.png", "http://"}) {
        emit NotificationCenter::instance()->signal_imImageViewerClick(address, "pic.png", 0, 0);
        EXPECT_EQ(frame.imageViewer(), nullptr) << address;
    }
    EXPECT_EQ(log.messages().filter("not a web address").size(), 4);

    // With width and height given as 0 the size has to come from the picture itself, 8 by 6, so
    // the test first waits for the download.
    emit NotificationCenter::instance()->signal_imImageViewerClick(server.url("/pic.png"), "pic.png", 0, 0);
    QPointer<SnapImageViewer> first = frame.imageViewer();
    ASSERT_FALSE(first.isNull());
    ASSERT_TRUE(qortest::waitUntil([&] { return first->hasPicture(); }));
    EXPECT_EQ(first->displaySize(), QSize(8, 6));
    // A second click replaces the window instead of adding one.
    emit NotificationCenter::instance()->signal_imImageViewerClick(server.url("/pic.png"), "second.png", 80, 60);
    // Objects given to deleteLater() go only when their deferred-delete event is handled; no event
    // loop runs here, so the event is delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(frame.imageViewer(), nullptr);
    frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame.imageViewer(), nullptr);
    // Resetting again with no viewer open must do no harm.
    frame.reset();
}

TEST_F(ImFrameTest, SetUpOnceStacksTheHistoryTheSeparatorAndTheInputAtTheBottom)
{
    enterAs("student");
    ImFrame frame(mainWindow.get());
    EXPECT_EQ(frame.objectName(), "imFrame");
    frame.setup();
    // Repeated on purpose: one history view and one input frame must remain, and the stack must
    // still hold three items.
    frame.setup();
    EXPECT_EQ(frame.findChildren<ChatWebView *>().size(), 1);
    EXPECT_EQ(frame.findChildren<ChatInputFrame *>().size(), 1);
    QLayout *stack = frame.layout();
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->count(), 3);
    EXPECT_EQ(stack->itemAt(0)->widget(), frame.chatView());
    EXPECT_EQ(frame.chatView()->objectName(), "imContent");
    QWidget *line = stack->itemAt(1)->widget();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->objectName(), "classBoardSeparatorLine");
    // The line is one pixel high and at most 340 wide; centring matters only once the frame is
    // wider than that.
    EXPECT_EQ(line->maximumSize(), QSize(340, 1));
    EXPECT_EQ(stack->itemAt(1)->alignment(), Qt::AlignHCenter);
    EXPECT_EQ(stack->itemAt(2)->widget(), frame.inputFrame());
    EXPECT_EQ(stack->itemAt(2)->alignment(), Qt::AlignBottom);
}

// Each event overrides the one before it, so the test runs a single sequence on one frame and
// checks the box after every step.
TEST_F(ImFrameTest, TheLastOfLoginDisconnectAndMuteDecidesTheInput)
{
    enterAs("student");
    ImFrame frame(mainWindow.get());
    frame.setup();
    MyChatEdit *edit = frame.inputFrame()->chatEdit();
    ASSERT_NE(edit, nullptr);
    ChatwebChannel *channel = frame.chatView()->channel().data();
    ASSERT_NE(channel, nullptr);
    OnlineListCommunicator *members = MsgChannelManager::instance()->getOnlineListCommunicator();
    ASSERT_NE(members, nullptr);

    struct Step {
        std::function<void()> event;
        bool enabled;
        const char *placeholder;
    };
    // Order matters: the first mute is never lifted, yet a disconnect replaces its text, and the
    // next login enables the box again. The last pair shows that lifting a mute brings back the
    // same text as a login.
    const Step steps[] = {
        {[&] { emit channel->chatLogInSuccess(); }, true, "Enter here"},
        {[&] { emit members->sigSelfUnspeakStateNotify(true); }, false, "You are muted."},
        {[&] { emit channel->chatDisconnect(); }, false, "Waiting to enter the classroom..."},
        {[&] { emit channel->chatLogInSuccess(); }, true, "Enter here"},
        {[&] { emit members->sigSelfUnspeakStateNotify(true); }, false, "You are muted."},
        {[&] { emit members->sigSelfUnspeakStateNotify(false); }, true, "Enter here"},
    };
    int index = 0;
    for (const Step &step : steps) {
        step.event();
        EXPECT_EQ(edit->isEnabled(), step.enabled) << "step " << index;
        EXPECT_EQ(edit->placeholder(), step.placeholder) << "step " << index;
        ++index;
    }

    // A muted student cannot send pictures either; the notice that lifts the mute gives them back.
    auto *pictures = frame.inputFrame()->findChild<QPushButton *>(QStringLiteral("loadImageButton"));
    ASSERT_NE(pictures, nullptr);
    emit members->sigSelfUnspeakStateNotify(true);
    EXPECT_FALSE(pictures->isEnabled());
    emit members->sigSelfUnspeakStateNotify(false);
    EXPECT_TRUE(pictures->isEnabled());
}

// setup() closes the session and opens it again only for a class that is not a trial lesson, so an
// open session ends up closed in a trial lesson and also when there is no class.
TEST_F(ImFrameTest, SetUpReopensTheSignallingSessionExceptInATrialLesson)
{
    DefaultImSession *session = DefaultImSession::instance();
    ASSERT_NE(session, nullptr);
    // The session is shared by the whole process, so its state is noted here and put back at the
    // end.
    const bool wasOpen = session->isOpen();
    struct Case {
        const char *name;
        int lessonType;
        bool inClass;
        bool openBefore;
        bool openAfter;
    };
    const Case cases[] = {
        {"lesson", 0, true, true, true},
        {"lesson, session closed", 0, true, false, true},
        {"trial lesson", 2, true, true, false},
        {"trial lesson, session closed", 2, true, false, false},
        {"no class", 0, false, true, false},
    };
    for (const Case &c : cases) {
        enter("student", "1vsN", 2, QJsonObject{{"lessonType", c.lessonType}});
        if (!c.inClass)
            context()->clearCurentClass();
        // Brings the session into the starting state of the case; this happens before the capture
        // below, so the test's own close() is not counted.
        if (c.openBefore)
            session->open(QString());
        else
            session->close();
        qortest::LogCapture log;
        ImFrame frame(mainWindow.get());
        frame.setup();
        EXPECT_EQ(session->isOpen(), c.openAfter) << c.name;
        // The close is logged only if the session was open: "lesson" expects one line, "lesson,
        // session closed" none, although both end up open.
        EXPECT_EQ(log.messagesWith("DefaultImSession::close").size(), c.openBefore ? 1 : 0) << c.name;
    }
    if (wasOpen)
        session->open(QString());
    else
        session->close();
}

} // namespace

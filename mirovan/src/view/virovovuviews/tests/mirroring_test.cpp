// A student's tool bar takes the whiteboard colour the class's signalling assigns, and only
// from the teacher (or an assistant): the session's sender check stands before the bar.
#include "adapter/imsession/tests/SessionFixture.h"

#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "view/virovovuviews/VirovovuFrame.h"
#include "virovovu/VirovovuRoom.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class MirroringTest : public sessiontest::SessionFixture
{
protected:
    void receive(const QString &message, const QString &sender)
    {
        QMetaObject::invokeMethod(ChannelWithBypassAgent::instance(), "signal_receiveStreamMsg",
                                  Q_ARG(QString, message), Q_ARG(QString, sender));
    }
};

} // namespace

TEST_F(MirroringTest, OnlyTheTeachersColourReachesAStudentsBar)
{
    joinClass("student", "s1");
    VirovovuRoom room;
    VirovovuFrame bar(nullptr);
    bar.setVirovovuRoom(&room);
    bar.initLayout();
    // What the student board connects.
    QObject::connect(session, &ImSession::signal_onSetVirovovuColor, &bar, &VirovovuFrame::setVirovovuColor);
    QSignalSpy assigned(session, &ImSession::signal_onSetVirovovuColor);

    receive(R"({"api":"setVirovovuColor","color":4278243618,"version":1})", "s2"); // green, from a student
    receive(R"({"api":"setVirovovuColor","color":4278235113,"version":1})", "t1"); // blue, from the teacher
    ASSERT_TRUE(qortest::waitUntil([&] { return assigned.count() >= 1; }));
    EXPECT_EQ(assigned.count(), 1);
    EXPECT_EQ(room.getPenColor().rgba(), 0xFF00AFE9u);
    EXPECT_EQ(bar.penColorName(), "popBlueButton");
    EXPECT_EQ(bar.textColorName(), "popBlueButton");

    // A value sent without alpha still gives an opaque pen, not an invisible one.
    receive(R"({"api":"setVirovovuColor","color":13762560,"version":1})", "t1"); // 0x00D20000
    ASSERT_TRUE(qortest::waitUntil([&] { return assigned.count() >= 2; }));
    EXPECT_EQ(room.getPenColor().rgba(), 0xFFD20000u);
}

// The assistant watching the teacher's screen share: the share shows on the primary view and the
// class controller knows a share runs until its stream goes, however the stream reached the view.
#include "StudentBoardFixture.h"

#include "ClientContext.h"
#include "controller/classcontroller/ClassController.h"
#include "view/previewframe/VideoHolder.h"

#include <gtest/gtest.h>

using studentboardtest::StudentClassBoardTest;
using namespace roleboardtest;

namespace {

// The teacher's screen stream (image and sound) in that play mode.
QString screenStreamMessage(const char *api, int playMode)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"api", api},
                                                       {"roomId", "c1"},
                                                       {"actorId", "t1"},
                                                       {"actorName", "t1"},
                                                       {"actorType", "teacher"},
                                                       {"streamUrl", "app1_c1_t1_6"},
                                                       {"streamType", 6},
                                                       {"playMode", playMode},
                                                       {"streamService", "rtc"}})
                                 .toJson(QJsonDocument::Compact));
}

bool sharing()
{
    const ClassController *controller = ClientContext::instance()->getClassController();
    return controller && controller->isScreenSharing();
}

} // namespace

TEST_F(StudentClassBoardTest, TheAssistantKnowsTheTeachersShareWhileItsStreamIsShown)
{
    for (const bool byChange : {false, true}) {
        SCOPED_TRACE(byChange ? "moved onto the primary view" : "added on the primary view");
        joinClass(QStringLiteral("assistant"));
        auto *b = board<AssistantClassBoard>();
        ASSERT_NE(b, nullptr);
        memberSignal("userJoined", memberMessage("join", "t1", "teacher", {{"streamService", "rtc"}}));
        ASSERT_FALSE(sharing());
        if (byChange) {
            ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection,
                                                  Q_ARG(QString, screenStreamMessage("addStream", 2))));
            EXPECT_FALSE(sharing());
            ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamChanged", Qt::DirectConnection,
                                                  Q_ARG(QString, screenStreamMessage("changeStream", 1))));
        } else {
            ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection,
                                                  Q_ARG(QString, screenStreamMessage("addStream", 1))));
        }
        EXPECT_TRUE(sharing());
        EXPECT_TRUE(b->coreVideoShowsUser("t1"));
        EXPECT_TRUE(b->coreVideoHolder()->streamTypes() & StreamTypeImage);

        ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamRemoved", Qt::DirectConnection,
                                              Q_ARG(QString, screenStreamMessage("removeStream", 1))));
        EXPECT_FALSE(sharing());
        EXPECT_FALSE(b->coreVideoHasSource());
        // The emptied primary view says welcome, as the student's does.
        EXPECT_EQ(b->currentMaskKey(), "welcomeToClassRoom");
        stopClient();
        fresh();
    }
}

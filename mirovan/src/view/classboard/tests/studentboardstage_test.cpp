// The student's board leaving the stage at reset, and the assistant's step test of a checked
// student showing that student's own picture.
#include "StudentBoardFixture.h"

#include "mirovan/ReportBeacons.h"
#include "TestSupport.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/RemoteDeviceController.h"
#include "view/classboard/AssistantClassBoard.h"
#include "view/device/CameraTestStateViews.h"
#include "view/device/StepDeviceTestDialog.h"

#include <QJsonArray>
#include <QTimer>
#include <gtest/gtest.h>

using studentboardtest::StudentClassBoardTest;
using studentboardtest::streamMessage;
using namespace roleboardtest;

namespace {

// The "offstage" stage reports, by the user they name.
QStringList offstageReports(const ReportBeacons &beacons)
{
    QStringList ids;
    for (const qortest::Beacon &beacon : beacons.with(QStringLiteral("subopt"), QStringLiteral("student_stage_info"))) {
        if (beacon.value("stageinfo") == "offstage" && beacon.value("code") == "60")
            ids << beacon.value("guestid");
    }
    return ids;
}

} // namespace

class StudentStageReportTest : public StudentClassBoardTest
{
protected:
    // Resets the student's board of a one-to-many class whose primary view shows the user; the
    // users reported "offstage", and whether the student had a seat of his own.
    QStringList offstageAtResetWith(const char *id, const char *type, bool *ownSeat)
    {
        joinClass(QStringLiteral("student"), 2, "1vsN");
        StudentClassBoard *b = board();
        memberSignal("userJoined", memberMessage("join", id, type));
        EXPECT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection,
                                              Q_ARG(QString, streamMessage("addStream", id, type, 1))));
        EXPECT_TRUE(b->coreVideoShowsUser(QLatin1String(id)));
        *ownSeat = false;
        for (const PreviewVideoHolder *holder : b->actorsPreviewFrame()->holders())
            *ownSeat = *ownSeat || holder->actorId() == "u1";
        ReportBeacons beacons;
        b->reset();
        return offstageReports(beacons);
    }
};

TEST_F(StudentStageReportTest, TheResetTakesTheStudentInThePrimaryViewOffTheStage)
{
    bool ownSeat = false;
    const QStringList reported = offstageAtResetWith("s2", "student", &ownSeat);
    QStringList expected{QStringLiteral("s2")};
    if (ownSeat)
        expected << QStringLiteral("u1");
    EXPECT_EQ(reported, expected);
}

TEST_F(StudentStageReportTest, TheResetReportsNoTeacherInThePrimaryView)
{
    bool ownSeat = false;
    EXPECT_FALSE(offstageAtResetWith("t1", "teacher", &ownSeat).contains("t1"));
}

TEST_F(StudentClassBoardTest, TheAssistantsStepTestShowsTheCheckedStudentsPicture)
{
    AssistantClassBoard *b = joinAsAssistantBesideStudent();
    ASSERT_NE(b, nullptr);
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::instance();
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection,
                                          Q_ARG(QString, streamMessage("addStream", "s2", "student", 2))));
    PlayerAdapter *studentPlayer = nullptr;
    for (const PlayerEntry *entry : b->players())
        if (entry->user && entry->user->getId() == "s2")
            studentPlayer = entry->player;
    ASSERT_NE(studentPlayer, nullptr);
    QFrame *seatFrame = studentPlayer->videoFrame();

    // The student accepts with a camera only, so the test opens on the camera page.
    // The test runs modally: it is read from a timer inside its own loop, once the camera page is up.
    QObject *attached = nullptr;
    bool previewShowsStudent = false;
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    answerDeviceCheckOfS2(b, [&](QWidget *dialog) {
        auto *test = qobject_cast<StepDeviceTestDialog *>(dialog);
        if (!test)
            return false;
        QObject::connect(&poll, &QTimer::timeout, test, [&, test] {
            auto *camera = qobject_cast<CameraTestNormalStateView *>(test->currentStateView());
            if (!camera)
                return;
            poll.stop();
            seen = true;
            if (auto *remote = qobject_cast<RemoteDeviceController *>(test->deviceController()))
                attached = remote->remotePlayer();
            previewShowsStudent = camera->preview() && studentPlayer->videoFrame() == camera->preview();
            QMetaObject::invokeMethod(test, "reject", Qt::QueuedConnection);
        });
        poll.start();
        return true;
    });
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "onRemoteCheckDevices", Qt::DirectConnection, Q_ARG(QString, "s2")));
    EXPECT_TRUE(qortest::waitUntil([&] { return seen && b->deviceSettingsDialog() == nullptr; }, 20000));
    EXPECT_EQ(attached, studentPlayer);
    EXPECT_TRUE(previewShowsStudent);
    // The seat gets its picture back once the test is over.
    EXPECT_EQ(studentPlayer->videoFrame(), seatFrame);
    answerer->custom = nullptr;
    checks->stop();
}

// A second teacher is checked with the business service while events run, and the answer names
// him: neither a class left meanwhile nor a joiner whose record was deleted meanwhile takes him
// as the teacher, and a deleted record is no user that joined.
struct WhileTeacherCheckedCase
{
    const char *name;
    void (*meanwhile)();
    bool recordKept;
};

class WhatGoesWhileANewTeacherIsChecked : public StudentClassBoardTest,
                                          public ::testing::WithParamInterface<WhileTeacherCheckedCase>
{
};

TEST_P(WhatGoesWhileANewTeacherIsChecked, IsNotUsed)
{
    const WhileTeacherCheckedCase &c = GetParam();
    joinClass(QStringLiteral("student"));
    join->infoReply.teacherId = QStringLiteral("t2");
    join->whileInfoAsked = c.meanwhile;
    User *joined = nullptr;
    ASSERT_TRUE(deliverJoin(board(), "userJoined", memberMessage("join", "t2", "teacher"), &joined));
    join->whileInfoAsked = nullptr;
    EXPECT_EQ(joined != nullptr, c.recordKept);
    EXPECT_EQ(board()->teacherId(), QString());
}

INSTANTIATE_TEST_SUITE_P(
    StudentBoard, WhatGoesWhileANewTeacherIsChecked,
    ::testing::Values(WhileTeacherCheckedCase{"ClassWent", [] { ClientContext::instance()->clearCurentClass(); }, true},
                      WhileTeacherCheckedCase{"RecordWent",
                                              [] {
                                                  UserManager::instance()->removeUser(QStringLiteral("t2"));
                                                  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                                              },
                                              false}),
    [](const ::testing::TestParamInfo<WhileTeacherCheckedCase> &info) { return std::string(info.param.name); });

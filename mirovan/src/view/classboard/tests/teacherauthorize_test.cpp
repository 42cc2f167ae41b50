// The teacher's hand-over of the courseware: granted to one student, withdrawn from everybody,
// and withdrawn again whenever a holder comes or goes, the session resumes or a share starts.
#include "TeacherBoardFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "view/sharescreenview/ScreenshareDialog.h"
#include "tests/LogCapture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace roleboardtest;
using namespace teacherboardtest;

namespace {

class TeacherAuthorizeTest : public TeacherBoardFixture
{
protected:
    void SetUp() override
    {
        TeacherBoardFixture::SetUp();
        joinRunningClass({"s1", "s2"});
    }

    // The "studentidlist" of each courseware hand-over sent, in order; every one goes to everybody.
    QList<QStringList> handOvers() const
    {
        QList<QStringList> lists;
        for (const auto &change : commands("authorizeCoursware", QStringLiteral("change"))) {
            EXPECT_TRUE(change.second.isEmpty());
            QStringList ids;
            for (const QJsonValue &id : change.first.value("studentidlist").toArray())
                ids << id.toString();
            lists << ids;
        }
        return lists;
    }

    static UserState *state(const char *id) { return UserManager::instance()->findUserState(QString::fromLatin1(id)); }
};

} // namespace

TEST_F(TeacherAuthorizeTest, GrantingNamesTheStudentAndWithdrawingNamesNobodyWhateverTheId)
{
    LogCapture log;
    board()->setAuthorizeCoursware(QStringLiteral("s1"), true);
    board()->setAuthorizeCoursware(QStringLiteral("s2"), false);
    board()->setAuthorizeCoursware(QString(), false);
    const QList<QStringList> expected{{"s1"}, {""}, {""}};
    EXPECT_EQ(handOvers(), expected);
    EXPECT_TRUE(log.contains(QStringLiteral("TeacherClassBoard::setAuthorizeCoursware targetId \"s2\" flag false")));
}

TEST_F(TeacherAuthorizeTest, AHolderWhoLeavesLosesTheCoursewareAndOthersCauseNoMessage)
{
    state("s1")->setCoursewareAuthorized(true);
    QString left;
    ASSERT_TRUE(deliverLeave(board(), memberMessage("leave", QStringLiteral("s2"), "student"), &left));
    ASSERT_TRUE(deliverLeave(board(), memberMessage("leave", QStringLiteral("s1"), "student"), &left));
    EXPECT_FALSE(state("s1")->isCoursewareAuthorized());
    // Only the holder's leaving withdrew it; the later grant marks the end of what was sent.
    board()->setAuthorizeCoursware(QStringLiteral("s2"), true);
    const QList<QStringList> expected{{""}, {"s2"}};
    EXPECT_EQ(handOvers(), expected);
}

TEST_F(TeacherAuthorizeTest, ADrawingHolderWhoLeavesIsAnnouncedToTheBoardsViews)
{
    state("s1")->setAuthorized(true, true, false);
    QSignalSpy announced(state("s1"), &UserState::signal_userAuthorized);
    QString left;
    ASSERT_TRUE(deliverLeave(board(), memberMessage("leave", QStringLiteral("s1"), "student"), &left));
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced[0][0].toString(), "s1");
}

TEST_F(TeacherAuthorizeTest, AResumedSessionWithdrawsTheCoursewareFromEverybody)
{
    emit NotificationCenter::instance()->signal_networkReconnected();
    const QList<QStringList> expected{{""}};
    EXPECT_EQ(handOvers(), expected);
}

TEST_F(TeacherAuthorizeTest, AShareStartTakesTheCoursewareBackOnlyFromAHolder)
{
        ASSERT_NE(board()->floatExploreFrame(), nullptr);
    // The teacher closes the source dialog each time: the withdrawal comes before the choice.
    answerer->custom = [](QWidget *dialog) {
        auto *source = qobject_cast<ScreenshareDialog *>(dialog);
        if (source)
            QMetaObject::invokeMethod(source->closeButton(), "click", Qt::QueuedConnection);
        return source != nullptr;
    };
    emit board()->floatExploreFrame()->signal_shareScreen();
    state("s1")->setCoursewareAuthorized(true);
    emit board()->floatExploreFrame()->signal_shareScreen();
    EXPECT_FALSE(state("s1")->isCoursewareAuthorized());
    const QList<QStringList> expected{{""}};
    EXPECT_EQ(handOvers(), expected);
}

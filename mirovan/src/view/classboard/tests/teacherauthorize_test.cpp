// The teacher's hand-over of the courseware: granted to one student, withdrawn from everybody,
// and withdrawn again whenever a holder comes or goes, the session resumes or a share starts.
#include "view/tests/MainWindowFixture.h"

#include "RoleBoardSupport.h"

#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/RunTimeState.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/screenshare/ScreenshareDialog.h"
#include "tests/LogCapture.h"
#include "view/classboard/TeacherClassBoard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace mainwindowtest;
using namespace roleboardtest;

namespace {

class TeacherAuthorizeTest : public MainWindowFixture
{
protected:
    QList<QPair<QString, QString>> sent;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", QStringLiteral("teacher"));
        join->joinReply.status = 2;
        join->joinReply.category = QStringLiteral("1vsN");
        QJsonObject entry = classJson(QStringLiteral("c1"), 2);
        entry.insert("category", "1vsN");
        enterClass(entry);
        ASSERT_TRUE(joinAndWait());
        ASSERT_NE(board(), nullptr);
        DefaultImSession *session = DefaultImSession::instance();
        session->setSendObserver(
            [this](const QString &message, const QString &receiver) { sent.append({message, receiver}); });
        if (!session->isJoined())
            ASSERT_TRUE(session->join("u1", "u1", "teacher", "app1", "r1"));
        session->classStarted(true);
        session->startSession();
        for (const char *id : {"s1", "s2"})
            ASSERT_TRUE(deliverJoin(board(), "userJoined", memberMessage("join", QString::fromLatin1(id), "student")));
        sent.clear();
    }

    void TearDown() override
    {
        if (DefaultImSession *session = DefaultImSession::instance())
            session->setSendObserver({});
        MainWindowFixture::TearDown();
    }

    TeacherClassBoard *board() const
    {
        ClassRoomPage *page = window() ? window()->classRoomPage() : nullptr;
        return page ? qobject_cast<TeacherClassBoard *>(page->classBoard()) : nullptr;
    }

    // The "studentidlist" of each courseware hand-over sent, in order; every one goes to everybody.
    QList<QStringList> handOvers() const
    {
        QList<QStringList> lists;
        for (const auto &message : sent) {
            const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
            if (json.value("api").toString() != QLatin1String("authorizeCoursware"))
                continue;
            const QJsonObject command = json.value("command").toObject();
            if (command.value("cmd").toString() != QLatin1String("change"))
                continue;
            EXPECT_TRUE(message.second.isEmpty());
            QStringList ids;
            for (const QJsonValue &id : command.value("studentidlist").toArray())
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

TEST_F(TeacherAuthorizeTest, AResumedSessionWithdrawsTheCoursewareFromEverybody)
{
    emit NotificationCenter::instance()->signal_networkReconnected();
    const QList<QStringList> expected{{""}};
    EXPECT_EQ(handOvers(), expected);
}

TEST_F(TeacherAuthorizeTest, AShareStartTakesTheCoursewareBackOnlyFromAHolder)
{
    context()->getRunTimeState()->setInRoom(true);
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

#pragma once
// A started client in class c1 with its board: the join steps of the role boards' tests, the
// signalling session handing every message it sends to the test, and the whiteboard pointed at
// the whiteboard test server.
#include "view/tests/MainWindowFixture.h"

#include "ChildTestRun.h"
#include "RoleBoardSupport.h"
#include "WhiteboardServer.h"

#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/RunTimeState.h"
#include "view/classboard/ClassBoard.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>

namespace classboardtest {

class ClassBoardFixture : public mainwindowtest::MainWindowFixture
{
protected:
    // Each message sent, with its receiver (empty: everybody).
    QList<QPair<QString, QString>> sent;

    void TearDown() override
    {
        // The session outlives this test: it may not call into it afterwards.
        if (DefaultImSession *session = DefaultImSession::instance())
            session->setSendObserver({});
        MainWindowFixture::TearDown();
    }

    ClassBoard *classBoard() const
    {
        ClassRoomPage *page = window() ? window()->classRoomPage() : nullptr;
        return page ? page->classBoard() : nullptr;
    }

    // The client of a signed-in user of that type, its classes in isolated start mode.
    void startClassClient(const QString &userType)
    {
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", userType);
    }

    // Class c1 of that status and category (with the extra fields) entered and joined; beforeJoin
    // runs between entering and joining.
    void enterAndJoin(int status, const char *category = "1vsN", const QJsonObject &extra = {},
                      const std::function<void()> &beforeJoin = {})
    {
        join->joinReply.status = status;
        join->joinReply.category = QString::fromLatin1(category);
        QJsonObject entry = classJson(QStringLiteral("c1"), status);
        entry.insert("category", category);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            entry.insert(it.key(), it.value());
        enterClass(entry);
        if (beforeJoin)
            beforeJoin();
        ASSERT_TRUE(joinAndWait());
        ASSERT_NE(classBoard(), nullptr);
    }

    void joinClassAs(const QString &userType, int status, const char *category = "1vsN", const QJsonObject &extra = {},
                     const std::function<void()> &beforeJoin = {})
    {
        startClassClient(userType);
        ASSERT_NO_FATAL_FAILURE(enterAndJoin(status, category, extra, beforeJoin));
    }

    // The start page answers a light-weight class's start request with the class's status.
    void answerLightWeightStarts()
    {
        QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_startClassReq, &startPage_,
                         [](const ClassEntry *entry) { emit NotificationCenter::instance()->signal_classStatusUpdated(entry); });
    }

    void setInRoom(bool inRoom) { context()->getRunTimeState()->setInRoom(inRoom); }

    // From here on every message the session sends is kept in sent.
    void recordSent()
    {
        DefaultImSession::instance()->setSendObserver(
            [this](const QString &message, const QString &receiver) { sent.append({message, receiver}); });
    }

    // The session joined as that user type in a started class, its messages kept in sent.
    void startSession(const char *userType)
    {
        recordSent();
        DefaultImSession *session = DefaultImSession::instance();
        // A trial lesson has no signalling session: the chat frame closed it at page set-up.
        const ClassEntry *entry = context()->getCurrentClass();
        if (entry && entry->isExperienceLesson())
            return;
        if (!session->isJoined())
            ASSERT_TRUE(session->join("u1", "u1", userType, "app1", "r1"));
        session->classStarted(true);
        session->startSession();
    }

    // The members as the session delivers their joins to the board.
    void deliverJoins(const QStringList &ids, const char *userType = "student")
    {
        for (const QString &id : ids)
            ASSERT_TRUE(roleboardtest::deliverJoin(classBoard(), "userJoined",
                                                   roleboardtest::memberMessage("join", id, userType)));
    }

    // The profile is read once per process: a test that writes its own runs alone in a child
    // process (true here, in the parent, which then returns), so that it reads the one it wrote and
    // the tests after it read none.
    static bool runInOwnProcess()
    {
        if (qortest::runningAsTestChild())
            return false;
        qortest::runCurrentTestInChild();
        return true;
    }

    // The whiteboard shown in class (the tool profile's switch); the test runs in its own process.
    void enableWhiteboard()
    {
        writeAppFile(QStringLiteral("profile.ini"), R"({"default": {"control": {"virovovu": "enabled"}}})");
    }

    // The whiteboard room of the started client goes to that server.
    void useWhiteboardServer(const qortest::WhiteboardServer &server)
    {
        context()->setConfigValue("virovovuServerUrl", "127.0.0.1");
        context()->setConfigValue("virovovuport", QString::number(server.port()));
    }

private:
    QObject startPage_;
};

} // namespace classboardtest

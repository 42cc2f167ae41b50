#pragma once
// A teacher in a running class whose signalling session hands every message it sends to the
// test, with the students known as joined.
#include "view/tests/MainWindowFixture.h"

#include "RoleBoardSupport.h"

#include "adapter/imsession/DefaultImSession.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "model/RunTimeState.h"
#include "modules/screenshare/ScreenshareDialog.h"
#include "view/classboard/TeacherClassBoard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace teacherboardtest {

class TeacherBoardFixture : public mainwindowtest::MainWindowFixture
{
protected:
    // Each message sent, with its receiver (empty: everybody).
    QList<QPair<QString, QString>> sent;

    void joinRunningClass(const QStringList &students, const char *category = "1vsN", const QJsonObject &extra = {})
    {
        joinClassOfStatus(2, students, category, extra);
    }

    void joinClassOfStatus(int status, const QStringList &students, const char *category = "1vsN",
                           const QJsonObject &extra = {})
    {
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", QStringLiteral("teacher"));
        join->joinReply.status = status;
        join->joinReply.category = QString::fromLatin1(category);
        QJsonObject entry = classJson(QStringLiteral("c1"), status);
        entry.insert("category", category);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            entry.insert(it.key(), it.value());
        enterClass(entry);
        ASSERT_TRUE(joinAndWait());
        ASSERT_NE(board(), nullptr);
        context()->getRunTimeState()->setInRoom(true);
        DefaultImSession *session = DefaultImSession::instance();
        session->setSendObserver(
            [this](const QString &message, const QString &receiver) { sent.append({message, receiver}); });
        if (!session->isJoined())
            ASSERT_TRUE(session->join("u1", "u1", "teacher", "app1", "r1"));
        session->classStarted(true);
        session->startSession();
        for (const QString &id : students)
            ASSERT_TRUE(roleboardtest::deliverJoin(board(), "userJoined",
                                                   roleboardtest::memberMessage("join", id, "student")));
        sent.clear();
    }

    void TearDown() override
    {
        if (DefaultImSession *session = DefaultImSession::instance())
            session->setSendObserver({});
        MainWindowFixture::TearDown();
    }

    // The share's source dialog answers with its start button.
    void answerShareDialogWithStart()
    {
        answerer->custom = [](QWidget *dialog) {
            auto *source = qobject_cast<ScreenshareDialog *>(dialog);
            if (source)
                QMetaObject::invokeMethod(source->startButton(), "click", Qt::QueuedConnection);
            return source != nullptr;
        };
    }

    TeacherClassBoard *board() const
    {
        ClassRoomPage *page = window() ? window()->classRoomPage() : nullptr;
        return page ? qobject_cast<TeacherClassBoard *>(page->classBoard()) : nullptr;
    }

    // The commands sent in "api" messages of that name (the "command" object), with receivers.
    QList<QPair<QJsonObject, QString>> commands(const char *api, const QString &cmd) const
    {
        QList<QPair<QJsonObject, QString>> found;
        for (const auto &message : sent) {
            const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
            if (json.value("api").toString() != QLatin1String(api))
                continue;
            const QJsonObject command = json.value("command").toObject();
            if (command.value("cmd").toString() == cmd)
                found.append({command, message.second});
        }
        return found;
    }

    // Waits until the document of that file name is the front one.
    static bool waitForFrontDocument(const QString &docName)
    {
        return qortest::waitUntil(
            [&docName] {
                const DocContainer *front = MutiDocManager::instance()->currentContainer();
                return front && front->item() && front->item()->docName() == docName;
            },
            20000);
    }
};

} // namespace teacherboardtest

#pragma once
// The student's and the assistant's boards inside a started client joined to a class "c1" of
// teacher "t1", with the session's outgoing messages recorded.
#include "view/tests/MainWindowFixture.h"

#include "RoleBoardSupport.h"

#include "adapter/imsession/DefaultImSession.h"
#include "model/ClassEntry.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "view/classboard/AssistantClassBoard.h"
#include "view/classboard/StudentClassBoard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace studentboardtest {

using namespace mainwindowtest;
using namespace roleboardtest;

// A stream session's stream message of the user's camera seat ("addStream", "changeStream", ...).
inline QString streamMessage(const char *api, const QString &id, const char *type, int playMode)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"api", api},
                                                       {"roomId", "c1"},
                                                       {"actorId", id},
                                                       {"actorName", id},
                                                       {"actorType", type},
                                                       {"streamUrl", QStringLiteral("app1_c1_%1_1").arg(id)},
                                                       {"streamType", 3},
                                                       {"playMode", playMode},
                                                       {"streamService", "rtc"}})
                                 .toJson(QJsonDocument::Compact));
}

class StudentClassBoardTest : public MainWindowFixture
{
protected:
    template <class Board = StudentClassBoard>
    Board *board() const
    {
        ClassRoomPage *page = window() ? window()->classRoomPage() : nullptr;
        return page ? qobject_cast<Board *>(page->classBoard()) : nullptr;
    }

    void joinClass(const QString &userType, int status = 2, const char *category = "1vsN",
                   const QJsonObject &extra = {})
    {
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", userType);
        join->joinReply.status = status;
        join->joinReply.category = QString::fromLatin1(category);
        // The join's answer names the class's teacher as the entry does.
        join->joinReply.teacherName = extra.value("teacher_name").toString();
        QJsonObject entry = classJson(QStringLiteral("c1"), status);
        entry.insert("category", category);
        entry.insert("teacherId", "t1");
        for (auto it = extra.begin(); it != extra.end(); ++it)
            entry.insert(it.key(), it.value());
        enterClass(entry);
        ASSERT_TRUE(joinAndWait());
        ASSERT_NE(board(), nullptr);
        // The class's teacher, as the join reply leaves him out.
        context()->getCurrentClass()->setTeacherId(QStringLiteral("t1"));
        // The session of a started class, so the board's messages go out.
        DefaultImSession *session = DefaultImSession::instance();
        session->setSendObserver(
            [this](const QString &message, const QString &receiver) { sent.append({message, receiver}); });
        if (!session->isJoined())
            ASSERT_TRUE(session->join("u1", "u1", userType, "app1", "r1"));
        session->classStarted(true);
        session->startSession();
        ASSERT_TRUE(session->canSendStreamMessage());
    }

    // An assistant in the class with student s2, the device check session running as the program
    // starts it; null when the board is not the assistant's.
    AssistantClassBoard *joinAsAssistantBesideStudent()
    {
        RemoteDeviceCheckSession::createInstance();
        joinClass(QStringLiteral("assistant"));
        RemoteDeviceCheckSession::instance()->start();
        memberSignal("userJoined", roleboardtest::memberMessage("join", "s2", "student"));
        return board<AssistantClassBoard>();
    }

    // The checked student's answer to a device check: a camera only.
    static QString cameraOnlyCheckAck()
    {
        const auto base64 = [](const char *text) { return QString::fromLatin1(QByteArray(text).toBase64()); };
        const QJsonObject camera{{"type", 1}, {"ids", base64("cam1")}, {"names", base64("Cam")}, {"current", base64("cam1")}};
        return QString::fromUtf8(
            QJsonDocument(QJsonObject{{"cmd", "checkDevicesAck"}, {"result", 1}, {"devices", QJsonArray{camera}}})
                .toJson(QJsonDocument::Compact));
    }

    // The assistant's check request to student s2 is answered with the camera-only answer; every
    // other dialog goes to onDialog.
    void answerDeviceCheckOfS2(AssistantClassBoard *board, const std::function<bool(QWidget *)> &onDialog)
    {
        const QString ack = cameraOnlyCheckAck();
        answerer->custom = [board, ack, onDialog](QWidget *dialog) {
            if (dialog == board->remoteCheckDialog()) {
                QMetaObject::invokeMethod(RemoteDeviceCheckSession::instance(), "onDeviceCheckCommand",
                                          Qt::QueuedConnection, Q_ARG(QString, ack), Q_ARG(QString, "s2"),
                                          Q_ARG(QString, "student"));
                return true;
            }
            return onDialog(dialog);
        };
    }

    void memberSignal(const char *slot, const QString &message)
    {
        if (QByteArray(slot) == "userLeft")
            ASSERT_TRUE(deliverLeave(board(), message));
        else
            ASSERT_TRUE(deliverJoin(board(), slot, message));
    }

    bool ownHandUp() const
    {
        const UserState *state = UserManager::instance()->getCurrentUserState();
        return state && state->isHandUp();
    }

    // The hand-up states the client sent, in order.
    QList<int> sentHandStates() const
    {
        QList<int> states;
        for (const auto &message : sent) {
            const QJsonObject object = QJsonDocument::fromJson(message.first.toUtf8()).object();
            if (object.value("api").toString() != "userState")
                continue;
            QJsonObject inner = object.value("states").toObject();
            if (inner.isEmpty())
                inner = QJsonDocument::fromJson(object.value("states").toString().toUtf8()).object();
            if (inner.value("cmd").toString() == "handup")
                states << inner.value("result").toVariant().toInt();
        }
        return states;
    }

    void TearDown() override
    {
        if (DefaultImSession *session = DefaultImSession::instance())
            session->setSendObserver(nullptr);
        MainWindowFixture::TearDown();
    }

    QList<QPair<QString, QString>> sent;
};

} // namespace studentboardtest

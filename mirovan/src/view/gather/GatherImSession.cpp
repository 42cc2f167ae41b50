/*
 * Translates between gather messages and the rest of gather mode. Received text is checked for its
 * sender, parsed and turned into a signal, while the send functions build a command and pass it
 * through send() to one receiver. Joins, leaves and sync requests are also reported as signals, so
 * the session itself holds no gather state.
 */
#include "view/gather/GatherImSession.h"

#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "view/gather/GatherMessage.h"

#include <QDebug>
#include <QUrl>

// "start" and "end" are told apart by the command's text, the music commands by their type. A
// parsed command that matches none of them is ignored.
void GatherImSession::dealRecvMessage(const QString &message, const QString &senderId)
{
    // Only the class's teacher drives gather mode; an assistant's client never sends it.
    const User *sender = UserManager::instance()->getUserById(senderId);
    // A sender that UserManager does not know is dropped as well.
    if (!sender || !sender->isTeacher()) {
        qWarning().noquote() << "GatherImSession::dealRecvMessage: not from the teacher, dropped: sender=" + loggedMessage(senderId);
        return;
    }
    GatherMessage parsed;
    parsed.parse(message);
    const ImMessageCmdBase *command = parsed.getCommand();
    if (!command) {
        qDebug().noquote() << "error:GatherImSession::dealRecvMessage:parse failed" + loggedMessage(message);
        return;
    }
    if (command->cmd == QLatin1String("start")) {
        emit signal_recvGaterhOpen();
    } else if (command->cmd == QLatin1String("end")) {
        emit signal_recvGatherClose();
    } else if (const auto *open = dynamic_cast<const GatherOpenMp3Cmd *>(command)) {
        if (!isMusicAddress(open->url)) {
            qWarning().noquote() << "GatherImSession::dealRecvMessage: not a web address, dropped:" + loggedMessage(message);
            return;
        }
        emit signal_recvOpenMp3(open->url, open->isPause);
    } else if (const auto *control = dynamic_cast<const GatherMp3ContrlCmd *>(command)) {
        // The signal carries "paused", the inverse of play: play 0 emits true, play 1 emits false.
        emit signal_recvPauseMp3(control->play == 0);
    }
}

bool GatherImSession::isMusicAddress(const QString &url)
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !address.host().isEmpty();
}

void GatherImSession::onStudentJoined(const QString &userId, const QString &)
{
    emit signal_recvStudentJoin(userId);
}

// The teacher's arrival closes gather mode just as leaving does; it opens again on a "start"
// message.
void GatherImSession::onTeacherJoined(const QString &, const QString &)
{
    emit signal_recvGatherClose();
}

void GatherImSession::onTeacherLeft(const QString &)
{
    emit signal_recvGatherClose();
}

void GatherImSession::onSyncStateRequest(const QString &requesterId)
{
    emit signal_recvStudentSyncStateReq(requesterId);
}

// The message is stamped and given its command before it is turned into JSON, so both are part of
// the text sent.
void GatherImSession::send(ImMessageCmdBase *command, const QString &receiverId)
{
    GatherMessage message;
    ChannelWithBypassAgent::instance()->stampMessage(&message, QStringLiteral("gather"), receiverId);
    message.setCommand(command);
    sendToolMessageWithBypass(message.toJsonStr(), receiverId);
}

void GatherImSession::sendGatherStart(const QString &receiverId)
{
    send(new GatherStartCmd(QStringLiteral("start")), receiverId);
}

// Start and end share one command class and differ only in the text given to it.
void GatherImSession::sendGatherEnd(const QString &receiverId)
{
    send(new GatherStartCmd(QStringLiteral("end")), receiverId);
}

void GatherImSession::sendOpenMp3(const QString &url, int isPause, const QString &receiverId)
{
    auto *command = new GatherOpenMp3Cmd;
    command->url = url;
    command->isPause = isPause;
    send(command, receiverId);
}

void GatherImSession::sendMp3Pause(const QString &receiverId)
{
    send(new GatherMp3ContrlCmd, receiverId);
}

void GatherImSession::sendMp3Play(const QString &receiverId)
{
    auto *command = new GatherMp3ContrlCmd;
    command->play = 1;
    send(command, receiverId);
}

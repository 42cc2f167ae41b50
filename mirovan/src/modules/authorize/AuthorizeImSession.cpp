#include "modules/authorize/AuthorizeImSession.h"

#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "report/ReportFunctions.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

AuthorizeMessage::AuthorizeMessage()
{
    api = QStringLiteral("authorizeCoursware");
    version = QStringLiteral("1.0");
}

bool AuthorizeMessage::fromJsonStr(const QString &jsonStr)
{
    QString cmd;
    QString commandJson;
    parseBaseFromJsonStr(jsonStr, cmd, commandJson);
    if (cmd == QLatin1String("change"))
        command = std::make_unique<AuthorizeCourswareChangeCmd>();
    else if (cmd == QLatin1String("changeack"))
        command = std::make_unique<AuthorizeCourswareChangeAckCmd>();
    else
        qDebug().noquote() << "AuthorizeMessage::fromJsonStr undefine" + loggedMessage(jsonStr);
    if (!command)
        return false;
    command->fromJsonStr(commandJson);
    return true;
}

AuthorizeCourswareChangeCmd::AuthorizeCourswareChangeCmd()
{
    cmd = QStringLiteral("change");
    needAck = 1;
}

void AuthorizeCourswareChangeCmd::addToJsonObj(QJsonObject *json) const
{
    ImMessageCmdBase::addToJsonObj(json);
    if (!json)
        return;
    json->insert(QStringLiteral("studentidlist"), QJsonArray::fromStringList(studentidlist));
}

void AuthorizeCourswareChangeCmd::fromJsonStr(const QString &jsonStr)
{
    ImMessageCmdBase::fromJsonStr(jsonStr);
    studentidlist.clear();
    const QJsonValue list = QJsonDocument::fromJson(jsonStr.toUtf8()).object().value(QStringLiteral("studentidlist"));
    for (const QJsonValue &id : list.toArray())
        studentidlist << id.toString();
}

AuthorizeCourswareChangeAckCmd::AuthorizeCourswareChangeAckCmd()
{
    cmd = QStringLiteral("changeack");
    needAck = 0;
}

void AuthorizeImSession::sendAuthorize(const QString &userId)
{
    AuthorizeMessage message;
    auto *command = new AuthorizeCourswareChangeCmd();
    command->studentidlist << userId;
    message.setCommand(command);
    sendToolMessage(message.toJsonStr(), QString());
}

void AuthorizeImSession::dealRecvMessage(const QString &message, const QString &senderId)
{
    AuthorizeMessage received;
    if (!received.fromJsonStr(message)) {
        qDebug().noquote() << "error:AuthorizeImSession::dealRecvMessage:parse failed" + loggedMessage(message);
        return;
    }
    // Both commands act for their sender: the one the carrier named, never the "actorId" claimed.
    if (senderId.isEmpty()) {
        qWarning().noquote() << "AuthorizeImSession::dealRecvMessage: no sender named, dropped:" + loggedMessage(message);
        return;
    }
    // The command's class matches its "cmd": fromJsonStr created it from that name.
    if (received.getCommand()->cmd == QLatin1String("changeack"))
        dealChangeAckCmd(static_cast<const AuthorizeCourswareChangeAckCmd &>(*received.getCommand()), senderId);
    else
        dealChangeCmd(static_cast<const AuthorizeCourswareChangeCmd &>(*received.getCommand()), senderId);
}

void AuthorizeImSession::dealChangeCmd(const AuthorizeCourswareChangeCmd &command, const QString &senderId)
{
    UserManager *users = UserManager::instance();
    UserState *own = users->getCurrentUserState();
    if (!own)
        return;
    // Only the class's teacher or an assistant hands the courseware over.
    if (!users->isTeacherOrAssistant(senderId)) {
        qWarning().noquote() << "AuthorizeImSession::dealChangeCmd: not from the teacher, dropped: sender=" + loggedMessage(senderId);
        return;
    }
    User *current = users->getCurrentUser();
    const QString ownId = current ? current->getId() : QString();
    const QStringList &list = command.studentidlist;
    if (own->isCoursewareAuthorized() || (!list.isEmpty() && list.first() == ownId)) {
        AuthorizeMessage answer;
        auto *ack = new AuthorizeCourswareChangeAckCmd();
        if (!list.isEmpty())
            ack->studentidlist << ownId;
        answer.setCommand(ack);
        sendToolMessage(answer.toJsonStr(), senderId);
    }
    for (User *user : users->getUsers()) {
        UserState *state = users->getOrCreateUserState(user->getId());
        if (state->isCoursewareAuthorized()) {
            state->setCoursewareAuthorized(false);
            emit state->signal_userAuthorizedCoursware(user->getId(), false);
            break;
        }
    }
    if (!list.isEmpty() && !list.first().isEmpty()) {
        UserState *state = users->getOrCreateUserState(list.first());
        state->setCoursewareAuthorized(true);
        emit state->signal_userAuthorizedCoursware(list.first(), true);
    }
}

void AuthorizeImSession::dealChangeAckCmd(const AuthorizeCourswareChangeAckCmd &command, const QString &senderId)
{
    UserManager *users = UserManager::instance();
    UserState *state = users->getOrCreateUserState(senderId);
    emit users->signal_userStateUpdated(state);
    const QString event = command.studentidlist.isEmpty() ? QStringLiteral("UnAuthorizeCoursware")
                                                          : QStringLiteral("AuthorizeCoursware");
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("90"), event, {{"studentid", senderId}}, 0, event);
}

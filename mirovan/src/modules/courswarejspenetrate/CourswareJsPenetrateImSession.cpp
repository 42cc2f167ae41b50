#include "modules/courswarejspenetrate/CourswareJsPenetrateImSession.h"

#include "adapter/imsession/SessionContext.h"
#include "logtext/LoggedMessage.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "utils/json/Json.h"

#include <QDebug>

CourswareJsPenetrateMessage::CourswareJsPenetrateMessage()
{
    api = QStringLiteral("jspenetrate");
    version = QStringLiteral("1.0");
}

bool CourswareJsPenetrateMessage::fromJsonStr(const QString &jsonStr)
{
    QString cmd;
    QString commandJson;
    parseBaseFromJsonStr(jsonStr, cmd, commandJson);
    if (cmd != QLatin1String("jspenetratecmd")) {
        qDebug().noquote() << "CourswareJsPenetrateMessage::fromJsonStr undefine" + loggedMessage(jsonStr);
        return false;
    }
    command = std::make_unique<CourswareJsPenetrateCmd>();
    command->fromJsonStr(commandJson);
    return true;
}

CourswareJsPenetrateCmd::CourswareJsPenetrateCmd()
{
    cmd = QStringLiteral("jspenetratecmd");
    User *user = sessionCurrentUser();
    roles = user && user->isTeacher() ? QStringLiteral("teacher") : QStringLiteral("student");
}

void CourswareJsPenetrateCmd::addToJsonObj(QJsonObject *json) const
{
    ImMessageCmdBase::addToJsonObj(json);
    if (!json)
        return;
    json->insert(QStringLiteral("ipageid"), ipageid);
    json->insert(QStringLiteral("istepid"), istepid);
    json->insert(QStringLiteral("jscmd"), jscmd);
    json->insert(QStringLiteral("strdocid"), strdocid);
    json->insert(QStringLiteral("roles"), roles);
}

void CourswareJsPenetrateCmd::fromJsonStr(const QString &jsonStr)
{
    ImMessageCmdBase::fromJsonStr(jsonStr);
    Json json(jsonStr);
    ipageid = json.getInt(QStringLiteral("ipageid"));
    istepid = json.getInt(QStringLiteral("istepid"));
    jscmd = json.getString(QStringLiteral("jscmd"));
    strdocid = json.getString(QStringLiteral("strdocid"));
}

void CourswareJsPenetrateImSession::sendJsPenetrateCmd(const QString &strdocid, int ipageid, int istepid,
                                                       const QString &strcmd, const QString &targetUserId)
{
    CourswareJsPenetrateMessage message;
    auto *command = new CourswareJsPenetrateCmd();
    command->strdocid = strdocid;
    command->ipageid = ipageid;
    command->istepid = istepid;
    command->jscmd = strcmd;
    message.setCommand(command);
    sendToolMessage(message.toJsonStr(), targetUserId);
}

void CourswareJsPenetrateImSession::dealRecvMessage(const QString &message, const QString &senderId)
{
    // Only the teacher's page or that of the student holding the courseware right produces
    // script commands; anybody else's would drive every member's courseware.
    UserManager *users = UserManager::instance();
    const UserState *state = users->findUserState(senderId);
    if (!users->isTeacherOrAssistant(senderId) && !(state && state->isCoursewareAuthorized())) {
        qWarning().noquote()
            << "CourswareJsPenetrateImSession::dealRecvMessage: sender not authorised, dropped: sender=" +
               loggedMessage(senderId);
        return;
    }
    CourswareJsPenetrateMessage received;
    if (!received.fromJsonStr(message)) {
        qDebug().noquote() << "error:CourswareJsPenetrateImSession::dealRecvMessage:parse failed" + loggedMessage(message);
        return;
    }
    const auto &command = static_cast<const CourswareJsPenetrateCmd &>(*received.getCommand());
    emit signal_getjspenetratecmd(command.strdocid, command.ipageid, command.istepid, command.jscmd);
}

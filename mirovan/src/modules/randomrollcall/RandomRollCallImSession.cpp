/*
 * Translates between roll call commands in JSON text and Qt signals. A received message is split
 * into a command name and its JSON; the name picks the command object, which reads its fields
 * before the matching signal goes out. Sending runs the other way, from a command inside a message
 * to the text for sendToolMessage. sendStart takes the list last given to setStudentList, so that
 * has to be set first.
 */
#include "modules/randomrollcall/RandomRollCallImSession.h"

#include "logtext/LoggedMessage.h"
#include "modules/randomrollcall/RandomRollCallMessage.h"

#include <QDebug>
#include <QJsonDocument>
#include <memory>

RandomRollCallImSession::RandomRollCallImSession() = default;

QString RandomRollCallImSession::apiName() const
{
    return QStringLiteral("randomrollcall");
}

void RandomRollCallImSession::dealRecvMessage(const QString &message, const QString &)
{
    RandomRollCallMessage parsed;
    QString cmd;
    QString commandJson;
    parsed.parseBaseFromJsonStr(message, cmd, commandJson);
    std::unique_ptr<ImMessageCmdBase> command;
    if (cmd == QLatin1String("show"))
        command = std::make_unique<RandomRollCallShowCmd>();
    else if (cmd == QLatin1String("start"))
        command = std::make_unique<RandomRollCallStartCmd>();
    else if (cmd == QLatin1String("close"))
        command = std::make_unique<RandomRollCallCloseCmd>();
    // An unknown or empty name ends here, so the final else below can only mean close.
    if (!command) {
        qWarning().noquote() << "error:RandomRollCallImSession::dealRecvMessage:parse failed" << loggedMessage(message);
        return;
    }
    command->fromJsonStr(commandJson);
    if (cmd == QLatin1String("show")) {
        emit signal_randomRollCallShow();
    } else if (cmd == QLatin1String("start")) {
        // The cast holds because the same name chose the type above; the two chains have to stay
        // in step.
        auto *start = static_cast<RandomRollCallStartCmd *>(command.get());
        emit signal_randomRollCallStart(start->rollcallid,
                                        QString::fromUtf8(QJsonDocument(start->studentlist).toJson(QJsonDocument::Indented)));
    } else {
        emit signal_randomRollCallClose();
    }
}

void RandomRollCallImSession::sendStart(const QString &studentId)
{
    RandomRollCallMessage message;
    auto *start = new RandomRollCallStartCmd;
    start->rollcallid = studentId;
    start->studentlist = m_studentList;
    message.setCommand(start);
    sendToolMessage(message.toJsonStr(), QString());
}

void RandomRollCallImSession::sendClose()
{
    RandomRollCallMessage message;
    message.setCommand(new RandomRollCallCloseCmd);
    sendToolMessage(message.toJsonStr(), QString());
}

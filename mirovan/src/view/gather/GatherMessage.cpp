/*
 * Turns the JSON of gather messages into command objects and back. parse() chooses the class by
 * the command's name and lets that object read its own fields; each addToJsonObj() calls the base
 * class first and then adds the fields its fromJsonStr() reads.
 */
#include "view/gather/GatherMessage.h"

#include "utils/json/Json.h"

#include <QJsonObject>

GatherMessage::GatherMessage()
{
    api = QStringLiteral("gatherMode");
    version = QStringLiteral("1.0");
}

// The old command is dropped first, so an empty command part or an unknown name leaves command
// null and not the one of an earlier message. Callers must check for that.
void GatherMessage::parse(const QString &jsonStr)
{
    QString cmd;
    QString commandJson;
    parseBaseFromJsonStr(jsonStr, cmd, commandJson);
    command.reset();
    if (commandJson.isEmpty())
        return;
    ImMessageCmdBase *parsed = nullptr;
    // "start" and "end" have no fields of their own, so one class serves both and the name kept in
    // cmd tells them apart.
    if (cmd == QLatin1String("start") || cmd == QLatin1String("end"))
        parsed = new GatherStartCmd(cmd);
    else if (cmd == QLatin1String("openmp3"))
        parsed = new GatherOpenMp3Cmd;
    else if (cmd == QLatin1String("mp3control"))
        parsed = new GatherMp3ContrlCmd;
    if (!parsed)
        return;
    parsed->fromJsonStr(commandJson);
    command.reset(parsed);
}

GatherStartCmd::GatherStartCmd(const QString &command)
{
    cmd = command;
}

GatherOpenMp3Cmd::GatherOpenMp3Cmd()
{
    cmd = QStringLiteral("openmp3");
}

void GatherOpenMp3Cmd::addToJsonObj(QJsonObject *json) const
{
    ImMessageCmdBase::addToJsonObj(json);
    if (!json)
        return;
    json->insert(QStringLiteral("url"), url);
    json->insert(QStringLiteral("ispause"), isPause);
}

void GatherOpenMp3Cmd::fromJsonStr(const QString &jsonStr)
{
    ImMessageCmdBase::fromJsonStr(jsonStr);
    Json object(jsonStr);
    // Only a text is an address: getString would turn a number into one.
    const QJsonValue value = object.object().value(QStringLiteral("url"));
    url = value.isString() ? value.toString() : QString();
    isPause = object.getInt(QStringLiteral("ispause"));
}

GatherMp3ContrlCmd::GatherMp3ContrlCmd()
{
    cmd = QStringLiteral("mp3control");
}

void GatherMp3ContrlCmd::addToJsonObj(QJsonObject *json) const
{
    ImMessageCmdBase::addToJsonObj(json);
    if (json)
        json->insert(QStringLiteral("play"), play);
}

void GatherMp3ContrlCmd::fromJsonStr(const QString &jsonStr)
{
    ImMessageCmdBase::fromJsonStr(jsonStr);
    play = Json(jsonStr).getInt(QStringLiteral("play"));
}

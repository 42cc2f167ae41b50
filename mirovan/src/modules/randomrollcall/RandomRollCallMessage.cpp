/*
 * Defines the roll call message and its show, start and close commands. The constructors set the
 * names by which the session recognises a command. addToJsonObj and fromJsonStr are the two
 * directions of one format, so a key changed in one has to change in the other.
 */
#include "modules/randomrollcall/RandomRollCallMessage.h"

#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"

RandomRollCallMessage::RandomRollCallMessage()
{
    api = QStringLiteral("randomrollcall");
    version = QStringLiteral("1.0");
}

RandomRollCallShowCmd::RandomRollCallShowCmd()
{
    cmd = QStringLiteral("show");
    // Both languages, so that a client without this tool names it in its own.
    const UISettings *texts = UISettings::instance();
    ENName = texts->getString(QStringLiteral("randomRollcall"), QStringLiteral("en"));
    CHName = texts->getString(QStringLiteral("randomRollcall"), QStringLiteral("ch"));
}

void RandomRollCallShowCmd::addToJsonObj(QJsonObject *json) const
{
    ImMessageCmdBase::addToJsonObj(json);
    if (!json)
        return;
    json->insert(QStringLiteral("ENName"), ENName);
    json->insert(QStringLiteral("CHName"), CHName);
}

void RandomRollCallShowCmd::fromJsonStr(const QString &jsonStr)
{
    ImMessageCmdBase::fromJsonStr(jsonStr);
    Json json(jsonStr);
    // Replaces the constructor's names with the received ones without asking whether the keys are
    // present, unlike the start command.
    ENName = json.getString(QStringLiteral("ENName"));
    CHName = json.getString(QStringLiteral("CHName"));
}

RandomRollCallStartCmd::RandomRollCallStartCmd()
{
    cmd = QStringLiteral("start");
}

void RandomRollCallStartCmd::addToJsonObj(QJsonObject *json) const
{
    ImMessageCmdBase::addToJsonObj(json);
    if (!json)
        return;
    json->insert(QStringLiteral("rollcallid"), rollcallid);
    json->insert(QStringLiteral("studentlist"), studentlist);
}

void RandomRollCallStartCmd::fromJsonStr(const QString &jsonStr)
{
    ImMessageCmdBase::fromJsonStr(jsonStr);
    // Read as the other commands are: a numeric student id is its text, not an empty pick.
    Json json(jsonStr);
    // A missing key leaves the field as it was, so a new command without a student list keeps its
    // empty array.
    if (json.contains(QStringLiteral("rollcallid")))
        rollcallid = json.getString(QStringLiteral("rollcallid"));
    if (json.contains(QStringLiteral("studentlist")))
        studentlist = QJsonArray::fromVariantList(json.getArray(QStringLiteral("studentlist")));
}

// Adds no fields of its own; the name alone carries the meaning.
RandomRollCallCloseCmd::RandomRollCallCloseCmd()
{
    cmd = QStringLiteral("close");
}

#include "modules/randomrollcall/RandomRollCallMessage.h"

#include "utils/uisettings/UISettings.h"

#include <QJsonDocument>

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
    const QJsonObject object = QJsonDocument::fromJson(jsonStr.toUtf8()).object();
    ENName = object.value(QStringLiteral("ENName")).toString();
    CHName = object.value(QStringLiteral("CHName")).toString();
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
    const QJsonObject object = QJsonDocument::fromJson(jsonStr.toUtf8()).object();
    if (object.contains(QStringLiteral("rollcallid")))
        rollcallid = object.value(QStringLiteral("rollcallid")).toString();
    if (object.contains(QStringLiteral("studentlist")))
        studentlist = object.value(QStringLiteral("studentlist")).toArray();
}

RandomRollCallCloseCmd::RandomRollCallCloseCmd()
{
    cmd = QStringLiteral("close");
}

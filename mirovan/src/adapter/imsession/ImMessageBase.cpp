#include "adapter/imsession/ImMessageBase.h"

#include "adapter/imsession/SessionContext.h"
#include "utils/json/Json.h"

#include <QDebug>

bool ByPassMsgBase::isEnvelopeComplete() const
{
    return !msg_uuid.isEmpty() && !msg_group_key.isEmpty() && !msg_receiver.isEmpty() && !msg_sender.isEmpty();
}

void ByPassMsgBase::fromJsonStr(const QString &jsonStr)
{
    if (jsonStr.isEmpty())
        return;
    Json json(jsonStr);
    fromJson(json);
}

void ByPassMsgBase::fromJson(Json &json)
{
    msg_index = json.getInt(QStringLiteral("msg_index"));
    msg_uuid = json.getString(QStringLiteral("msg_uuid"));
    msg_group_key = json.getString(QStringLiteral("msg_group_key"));
    msg_receiver = json.getString(QStringLiteral("msg_receiver"));
    msg_sender = json.getString(QStringLiteral("msg_sender"));
}

void ByPassMsgBase::toVariantMap(QVariantMap &map) const
{
    map.insert(QStringLiteral("msg_index"), msg_index);
    map.insert(QStringLiteral("msg_uuid"), msg_uuid);
    map.insert(QStringLiteral("msg_group_key"), msg_group_key);
    map.insert(QStringLiteral("msg_receiver"), msg_receiver);
    map.insert(QStringLiteral("msg_sender"), msg_sender);
}

void ImMessageCmdBase::addToJsonObj(QJsonObject *json) const
{
    if (!json) {
        qDebug() << "ImMessageCmdBase::addToJsonObj but json is null";
        return;
    }
    json->insert(QStringLiteral("cmd"), cmd);
    json->insert(QStringLiteral("needAck"), needAck);
}

void ImMessageCmdBase::fromJsonStr(const QString &jsonStr)
{
    if (jsonStr.isEmpty()) {
        qDebug() << "ImMessageCmdBase::fromJsonStr but jsonStr isEmpty";
        return;
    }
    Json json(jsonStr);
    cmd = json.getString(QStringLiteral("cmd"));
    needAck = json.getInt(QStringLiteral("needAck"));
}

ImMessageBase::ImMessageBase()
{
    if (User *user = sessionCurrentUser())
        actorId = user->getId();
}

QString ImMessageBase::toJsonStr() const
{
    QVariantMap map;
    map.insert(QStringLiteral("api"), api);
    map.insert(QStringLiteral("actorId"), actorId);
    map.insert(QStringLiteral("version"), version);
    if (isEnvelopeComplete())
        toVariantMap(map);
    if (command) {
        QJsonObject object;
        command->addToJsonObj(&object);
        Json::insertObject(map, QStringLiteral("command"), object);
    }
    return Json::mapToString(map);
}

void ImMessageBase::parseBaseFromJsonStr(const QString &jsonStr, QString &cmd, QString &commandJson)
{
    if (jsonStr.isEmpty()) {
        qDebug() << "ImMessageBase::fromJsonStr but jsonstr isEmpty";
        return;
    }
    Json json(jsonStr);
    api = json.getString(QStringLiteral("api"));
    actorId = json.getString(QStringLiteral("actorId"));
    version = json.getString(QStringLiteral("version"));
    if (json.contains(QStringLiteral("command"))) {
        commandJson = json.getObjectText(QStringLiteral("command"));
        ImMessageCmdBase probe;
        probe.fromJsonStr(commandJson);
        cmd = probe.cmd;
    }
}

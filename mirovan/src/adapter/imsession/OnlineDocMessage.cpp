#include "adapter/imsession/OnlineDocMessage.h"

#include "utils/json/Json.h"

OnlineDocMessage::OnlineDocMessage()
{
    api = QStringLiteral("onlineDoc");
    version = QStringLiteral("1.0");
}

FloatPreviewLayoutModeCmd::FloatPreviewLayoutModeCmd()
{
    cmd = QStringLiteral("floatPreviewLayoutMode");
    needAck = 1;
}

void FloatPreviewLayoutModeCmd::addToJsonObj(QJsonObject *json) const
{
    ImMessageCmdBase::addToJsonObj(json);
    if (!json)
        return;
    json->insert(QStringLiteral("cmd"), cmd);
    json->insert(QStringLiteral("seats"), seats);
    json->insert(QStringLiteral("requestID"), requestID);
    json->insert(QStringLiteral("needAck"), needAck);
    json->insert(QStringLiteral("mode"), mode);
}

void FloatPreviewLayoutModeCmd::fromJsonStr(const QString &jsonStr)
{
    ImMessageCmdBase::fromJsonStr(jsonStr);
    Json json(jsonStr);
    seats = json.getString(QStringLiteral("seats"));
    requestID = json.getInt(QStringLiteral("requestID"));
    mode = json.getInt(QStringLiteral("mode"));
}

void SeatMoveCmd::addToJsonObj(QJsonObject *json) const
{
    ImMessageCmdBase::addToJsonObj(json);
    if (!json)
        return;
    json->insert(QStringLiteral("requestID"), requestID);
    json->insert(QStringLiteral("needAck"), needAck);
    json->insert(QStringLiteral("st"), st);
    json->insert(QStringLiteral("actor"), actor);
    json->insert(QStringLiteral("cmd"), cmd);
    json->insert(QStringLiteral("muteAudio"), muteAudio);
}

void SeatMoveCmd::fromJsonStr(const QString &jsonStr)
{
    ImMessageCmdBase::fromJsonStr(jsonStr);
    Json json(jsonStr);
    requestID = json.getInt(QStringLiteral("requestID"));
    st = json.getInt(QStringLiteral("st"));
    actor = json.getString(QStringLiteral("actor"));
    muteAudio = json.getString(QStringLiteral("muteAudio"));
}

ChangePreviewToFloatCmd::ChangePreviewToFloatCmd()
{
    cmd = QStringLiteral("changePreviewToFloat");
    needAck = 1;
}

ChangeFloatToPreviewCmd::ChangeFloatToPreviewCmd()
{
    cmd = QStringLiteral("changeFloatToPreview");
    needAck = 1;
}

FloatPreviewGeometryChangedCmd::FloatPreviewGeometryChangedCmd()
{
    cmd = QStringLiteral("floatPreviewGeometryChanged");
    needAck = 1;
}

void FloatPreviewGeometryChangedCmd::addToJsonObj(QJsonObject *json) const
{
    ImMessageCmdBase::addToJsonObj(json);
    if (!json)
        return;
    // Places, sizes and the seat count go as JSON numbers, like "mode" of the layout command:
    // receivers read them through the integer getter, which also takes numeric strings.
    json->insert(QStringLiteral("requestID"), requestID);
    json->insert(QStringLiteral("needAck"), needAck);
    json->insert(QStringLiteral("cmd"), cmd);
    json->insert(QStringLiteral("actor"), actor);
    json->insert(QStringLiteral("st"), st);
    json->insert(QStringLiteral("x"), x);
    json->insert(QStringLiteral("y"), y);
    json->insert(QStringLiteral("w"), w);
    json->insert(QStringLiteral("h"), h);
    json->insert(QStringLiteral("cw"), cw);
    json->insert(QStringLiteral("ch"), ch);
    json->insert(QStringLiteral("floatPreviewSize"), floatPreviewSize);
}

void FloatPreviewGeometryChangedCmd::fromJsonStr(const QString &jsonStr)
{
    ImMessageCmdBase::fromJsonStr(jsonStr);
    Json json(jsonStr);
    requestID = json.getInt(QStringLiteral("requestID"));
    actor = json.getString(QStringLiteral("actor"));
    st = json.getInt(QStringLiteral("st"));
    x = json.getInt(QStringLiteral("x"));
    y = json.getInt(QStringLiteral("y"));
    w = json.getInt(QStringLiteral("w"));
    h = json.getInt(QStringLiteral("h"));
    cw = json.getInt(QStringLiteral("cw"));
    ch = json.getInt(QStringLiteral("ch"));
    floatPreviewSize = json.getInt(QStringLiteral("floatPreviewSize"));
}

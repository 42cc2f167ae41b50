#pragma once
// The newer tool messages as objects: the delivery envelope that lets receivers drop copies
// arriving over the second carrier, the message with its "api", and its nested "command".
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class Json;

class ByPassMsgBase
{
public:
    // Complete when all four texts are set; msg_index 0 is a valid index.
    bool isEnvelopeComplete() const;
    // Reads the five envelope members of a message text; an empty text changes nothing.
    void fromJsonStr(const QString &jsonStr);
    // Takes the five envelope members out of an already parsed message.
    void fromJson(Json &json);
    // Inserts all five members, complete or not.
    void toVariantMap(QVariantMap &map) const;

    qint32 msg_index = 0;
    QString msg_uuid;
    QString msg_group_key;
    QString msg_receiver;
    QString msg_sender;
};

class ImMessageCmdBase
{
public:
    virtual ~ImMessageCmdBase() = default;
    virtual void addToJsonObj(QJsonObject *json) const;
    virtual void fromJsonStr(const QString &jsonStr);

    QString cmd;
    qint32 needAck = 0;
};

class ImMessageBase : public ByPassMsgBase
{
public:
    // The sender is the current user, when there is one.
    ImMessageBase();
    virtual ~ImMessageBase() = default;
    ImMessageBase(const ImMessageBase &) = delete;
    ImMessageBase &operator=(const ImMessageBase &) = delete;

    QString getApi() const { return api; }
    // Takes ownership; one command per message.
    void setCommand(ImMessageCmdBase *cmd) { command.reset(cmd); }
    ImMessageCmdBase *getCommand() const { return command.get(); }
    // Compact JSON; the envelope members only when the envelope is complete.
    QString toJsonStr() const;
    // The common part of a received message: api, actorId, version, and, when it carries a
    // "command", that member's text and its "cmd". The envelope is not read.
    void parseBaseFromJsonStr(const QString &jsonStr, QString &cmd, QString &commandJson);

    QString api;
    QString actorId;
    QString version;

protected:
    std::unique_ptr<ImMessageCmdBase> command;
};

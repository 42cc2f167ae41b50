// The message objects of the newer tools: the envelope, the nested command and how both are
// written and read.
#include "adapter/imsession/ImMessageBase.h"

#include "adapter/imsession/OnlineDocMessage.h"

#include "SessionFixture.h"
#include "tests/LogCapture.h"

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

class ImMessageBaseTest : public SessionFixture
{
};

struct EnvelopeCase
{
    const char *uuid, *group, *receiver, *sender;
    bool written;
};

TEST_F(ImMessageBaseTest, TheEnvelopeIsWrittenWhollyOrNotAtAll)
{
    const EnvelopeCase cases[] = {
        {"u", "g", "all", "t1", true}, {"u", "g", "all", "", false}, {"", "g", "all", "t1", false},
        {"u", "", "all", "t1", false}, {"u", "g", "", "t1", false},  {"", "", "", "", false},
    };
    for (const EnvelopeCase &c : cases) {
        SCOPED_TRACE(std::string(c.uuid) + "/" + c.group + "/" + c.receiver + "/" + c.sender);
        OnlineDocMessage message;
        message.msg_uuid = c.uuid;
        message.msg_group_key = c.group;
        message.msg_receiver = c.receiver;
        message.msg_sender = c.sender;
        const QJsonObject json = object(message.toJsonStr());
        for (const char *key : {"msg_index", "msg_uuid", "msg_group_key", "msg_receiver", "msg_sender"})
            EXPECT_EQ(json.contains(key), c.written) << key;
        if (c.written)
            EXPECT_EQ(json.value("msg_index"), QJsonValue(0));
    }
}

TEST_F(ImMessageBaseTest, AMessageWritesItsCommandAsAnObjectAndItsSender)
{
    ImMessageBase bare;
    EXPECT_EQ(object(bare.toJsonStr()), (QJsonObject {{"api", ""}, {"actorId", ""}, {"version", ""}}));

    signIn("teacher", "t1");
    OnlineDocMessage message;
    auto *command = new FloatPreviewLayoutModeCmd();
    command->mode = 1;
    command->seats = "s1;s2;s3";
    message.setCommand(command);
    const QJsonObject json = object(message.toJsonStr());
    EXPECT_EQ(json.value("api").toString(), "onlineDoc");
    EXPECT_EQ(json.value("actorId").toString(), "t1");
    EXPECT_EQ(json.value("version").toString(), "1.0");
    ASSERT_TRUE(json.value("command").isObject());
    const QJsonObject written = json.value("command").toObject();
    EXPECT_EQ(written.value("cmd").toString(), "floatPreviewLayoutMode");
    EXPECT_EQ(written.value("needAck"), QJsonValue(1)); // the subclass's default, not the base's
    EXPECT_EQ(written.value("seats").toString(), "s1;s2;s3");
}

TEST_F(ImMessageBaseTest, TheCommonPartIsReadWithoutTheEnvelope)
{
    ImMessageBase message;
    QString cmd = "kept", commandJson = "kept";
    message.parseBaseFromJsonStr(R"({"api":"a","actorId":"t1","version":"1.0","msg_uuid":"u",
                                     "command":{"cmd":"change","needAck":"1"}})",
                                 cmd, commandJson);
    EXPECT_EQ(message.api, "a");
    EXPECT_EQ(message.actorId, "t1");
    EXPECT_EQ(cmd, "change");
    EXPECT_EQ(object(commandJson), (QJsonObject {{"cmd", "change"}, {"needAck", "1"}}));
    EXPECT_TRUE(message.msg_uuid.isEmpty());

    cmd = "kept";
    message.parseBaseFromJsonStr(R"({"api":"b"})", cmd, commandJson);
    EXPECT_EQ(cmd, "kept");

    LogCapture log;
    message.parseBaseFromJsonStr(QString(), cmd, commandJson);
    EXPECT_TRUE(log.contains("ImMessageBase::fromJsonStr but jsonstr isEmpty"));
    message.parseBaseFromJsonStr("not json", cmd, commandJson);
    EXPECT_TRUE(message.api.isEmpty());
}

TEST_F(ImMessageBaseTest, CommandFieldsAcceptNumbersSentAsTexts)
{
    const QPair<const char *, int> cases[] = {
        {R"({"cmd":"x","needAck":"1"})", 1}, {R"({"cmd":"x"})", 0}, {R"({"needAck":1})", 1}};
    for (const auto &c : cases) {
        ImMessageCmdBase command;
        command.fromJsonStr(c.first);
        EXPECT_EQ(command.needAck, c.second) << c.first;
    }
    ImMessageCmdBase command;
    command.fromJsonStr(R"({"needAck":1})");
    EXPECT_TRUE(command.cmd.isEmpty());

    LogCapture log;
    command.fromJsonStr(QString());
    command.addToJsonObj(nullptr);
    EXPECT_TRUE(log.contains("ImMessageCmdBase::fromJsonStr but jsonStr isEmpty"));
    EXPECT_TRUE(log.contains("ImMessageCmdBase::addToJsonObj but json is null"));

    FloatPreviewGeometryChangedCmd geometry;
    geometry.fromJsonStr(R"({"cmd":"floatPreviewGeometryChanged","x":"12","w":40.9,"actor":7})");
    EXPECT_EQ(geometry.x, 12);
    EXPECT_EQ(geometry.w, 40);
    EXPECT_EQ(geometry.actor, "7");
}

TEST_F(ImMessageBaseTest, TheEnvelopeReadsAndFillsAVariantMap)
{
    ByPassMsgBase envelope;
    QVariantMap map;
    envelope.toVariantMap(map);
    EXPECT_EQ(
        map, (QVariantMap {
                 {"msg_index", 0}, {"msg_uuid", ""}, {"msg_group_key", ""}, {"msg_receiver", ""}, {"msg_sender", ""}}));
    envelope.fromJsonStr(
        R"({"msg_index":"3","msg_uuid":"u","msg_group_key":"g","msg_receiver":"all","msg_sender":"t"})");
    EXPECT_EQ(envelope.msg_index, 3);
    EXPECT_TRUE(envelope.isEnvelopeComplete());
    envelope.fromJsonStr(QString()); // changes nothing
    EXPECT_EQ(envelope.msg_uuid, "u");
}

// The move out of the strip and the move back are two commands of one layout: neither is taken
// for the other by a receiver that tells commands apart by their type.
TEST_F(ImMessageBaseTest, TheSeatMovesOutAndBackAreSeparateCommands)
{
    ChangePreviewToFloatCmd out;
    ChangeFloatToPreviewCmd back;
    const ImMessageCmdBase *outBase = &out;
    const ImMessageCmdBase *backBase = &back;
    EXPECT_EQ(dynamic_cast<const ChangePreviewToFloatCmd *>(backBase), nullptr);
    EXPECT_EQ(dynamic_cast<const ChangeFloatToPreviewCmd *>(outBase), nullptr);

    const QPair<ImMessageCmdBase *, const char *> cases[] = {{&out, "changePreviewToFloat"},
                                                             {&back, "changeFloatToPreview"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.second);
        c.first->fromJsonStr(QString(R"({"cmd":"%1","needAck":1,"requestID":4,"st":"3","actor":"s2","muteAudio":"true"})")
                                 .arg(c.second));
        QJsonObject written;
        c.first->addToJsonObj(&written);
        EXPECT_EQ(written, (QJsonObject {{"cmd", c.second}, {"needAck", 1}, {"requestID", 4}, {"st", 3},
                                         {"actor", "s2"}, {"muteAudio", "true"}}));
    }
}

} // namespace

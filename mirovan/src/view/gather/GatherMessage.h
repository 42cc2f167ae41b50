#pragma once
// The "gatherMode" message object and its commands: "start" and "end" of gather mode, the
// background music to open ("openmp3") and its play and pause ("mp3control").
#include "adapter/imsession/ImMessageBase.h"

class GatherMessage : public ImMessageBase
{
public:
    GatherMessage();
    // Fills the message from a received text; the command stays null for an unusable text (no
    // "command", or a "cmd" other than the four).
    void parse(const QString &jsonStr);
};

// "start" or "end": the "cmd" text alone tells them apart.
class GatherStartCmd : public ImMessageCmdBase
{
public:
    explicit GatherStartCmd(const QString &command = QStringLiteral("start"));
};

class GatherOpenMp3Cmd : public ImMessageCmdBase
{
public:
    GatherOpenMp3Cmd();
    void addToJsonObj(QJsonObject *json) const override;
    void fromJsonStr(const QString &jsonStr) override;

    QString url;
    int isPause = 0;
};

class GatherMp3ContrlCmd : public ImMessageCmdBase
{
public:
    GatherMp3ContrlCmd();
    void addToJsonObj(QJsonObject *json) const override;
    void fromJsonStr(const QString &jsonStr) override;

    int play = 0;
};

#pragma once
// The random roll call's classroom message ("api" "randomrollcall") and its three commands.
#include "adapter/imsession/ImMessageBase.h"

#include <QJsonArray>

class RandomRollCallMessage : public ImMessageBase
{
public:
    RandomRollCallMessage();
};

// "show": names the tool for clients that cannot run it; no client sends it.
class RandomRollCallShowCmd : public ImMessageCmdBase
{
public:
    RandomRollCallShowCmd();
    void addToJsonObj(QJsonObject *json) const override;
    void fromJsonStr(const QString &jsonStr) override;

    QString ENName;
    QString CHName;
};

// "start": one pick of the teacher, with the student list of the teacher's page.
class RandomRollCallStartCmd : public ImMessageCmdBase
{
public:
    RandomRollCallStartCmd();
    void addToJsonObj(QJsonObject *json) const override;
    void fromJsonStr(const QString &jsonStr) override;

    QString rollcallid;
    QJsonArray studentlist;
};

// "close": the teacher ended the roll call.
class RandomRollCallCloseCmd : public ImMessageCmdBase
{
public:
    RandomRollCallCloseCmd();
};

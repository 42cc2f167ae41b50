#pragma once
// Hands the courseware's operation to one student at a time: the teacher's "change" names the
// new holder (or nobody), every client moves its mark, and the students who gain or lose it
// answer the teacher with a "changeack".
#include "adapter/imsession/ImMessageBase.h"
#include "adapter/imsession/ImSessionToolBase.h"

#include <QStringList>

class AuthorizeMessage : public ImMessageBase
{
public:
    AuthorizeMessage();
    // Reads a received message and creates its command by "cmd"; false without a command.
    bool fromJsonStr(const QString &jsonStr);
};

class AuthorizeCourswareChangeCmd : public ImMessageCmdBase
{
public:
    AuthorizeCourswareChangeCmd();
    void addToJsonObj(QJsonObject *json) const override;
    void fromJsonStr(const QString &jsonStr) override;

    // The first id holds the authorisation after a "change".
    QStringList studentidlist;
};

class AuthorizeCourswareChangeAckCmd : public AuthorizeCourswareChangeCmd
{
public:
    AuthorizeCourswareChangeAckCmd();
};

class AuthorizeImSession : public ImSessionToolBase
{
    Q_OBJECT
public:
    using ImSessionToolBase::ImSessionToolBase;

    QString apiName() const override { return mMessage.getApi(); }
    // To everybody; an empty id withdraws the authorisation.
    void sendAuthorize(const QString &userId);
    void dealRecvMessage(const QString &message, const QString &senderId) override;

private:
    void dealChangeCmd(const AuthorizeCourswareChangeCmd &command, const QString &senderId);
    void dealChangeAckCmd(const AuthorizeCourswareChangeAckCmd &command, const QString &senderId);

    AuthorizeMessage mMessage;
};

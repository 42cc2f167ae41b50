#pragma once
// Relays the courseware page's script commands from the teacher (or the authorised student)
// to the other clients' pages, as opaque text.
#include "adapter/imsession/ImMessageBase.h"
#include "adapter/imsession/ImSessionToolBase.h"

class CourswareJsPenetrateMessage : public ImMessageBase
{
public:
    CourswareJsPenetrateMessage();
    // Reads a received message; false when it carries no "jspenetratecmd" command.
    bool fromJsonStr(const QString &jsonStr);
};

// The only command of the relay: it asks for no acknowledgement, so it has no acknowledgement command.
class CourswareJsPenetrateCmd : public ImMessageCmdBase
{
public:
    // The role is the current user's, fixed here.
    CourswareJsPenetrateCmd();
    void addToJsonObj(QJsonObject *json) const override;
    void fromJsonStr(const QString &jsonStr) override;

    int ipageid = 0;
    int istepid = 0;
    QString jscmd;
    QString strdocid;
    QString roles;
};

class CourswareJsPenetrateImSession : public ImSessionToolBase
{
    Q_OBJECT
public:
    using ImSessionToolBase::ImSessionToolBase;

    QString apiName() const override { return mMessage.getApi(); }
    void sendJsPenetrateCmd(const QString &strdocid, int ipageid, int istepid, const QString &strcmd,
                            const QString &targetUserId);
    void dealRecvMessage(const QString &message, const QString &senderId) override;

signals:
    void signal_getjspenetratecmd(const QString &strdocid, int ipageid, int istepid, const QString &strcmd);

private:
    CourswareJsPenetrateMessage mMessage;
};

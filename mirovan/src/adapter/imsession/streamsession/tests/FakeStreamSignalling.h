/*
 * Registers itself as the installed signalling on construction and withdraws on destruction, so
 * code calling StreamSignalling::current() reaches it in between. The three send methods append to
 * one list, which keeps the order of messages across routes. Tests set the public fields to pose
 * as another actor, close the session or restrict the target.
 */
#pragma once
// A classroom session for stream-session tests: open, allowed to send, and recording every
// message it is given with its route and target. Installs itself while it lives.
#include "adapter/imsession/streamsession/StreamSignalling.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace streamtest {

struct SentMessage
{
    QString route; // "user", "both" or the low-quality type
    QString message;
    QString target;
};

class FakeStreamSignalling : public StreamSignalling
{
public:
    // The quotes inside the name must be escaped wherever it is put into JSON.
    SessionInfo info{QStringLiteral("me"), QStringLiteral("My \"Name\""), QStringLiteral("teacher"),
                     QStringLiteral("app1")};
    bool open = true;
    bool canSend = true;
    QString teacherTarget;
    QList<SentMessage> sent;
    int envelopeIndex = 0;

    FakeStreamSignalling() { install(this); }
    // Installs null, not whatever was installed before, so two instances must not overlap:
    // destroying one would uninstall the other.
    ~FakeStreamSignalling() override { install(nullptr); }

    SessionInfo sessionInfo() const override { return info; }
    bool isOpen() const override { return open; }
    bool canSendStream() const override { return canSend; }
    QString smallClassTarget() const override { return teacherTarget; }
    void sendToUser(const QString &message, const QString &target) override
    {
        sent.append({QStringLiteral("user"), message, target});
    }
    void sendToUserBoth(const QString &message, const QString &target) override
    {
        sent.append({QStringLiteral("both"), message, target});
    }
    void sendLowQuality(const QString &type, const QString &message, const QString &target) override
    {
        sent.append({type, message, target});
    }
    QVariantMap stampEnvelope(const QString &groupKey, const QString &receiver) override
    {
        // Braced initialisers are evaluated left to right, so the index is raised before msg_uuid
        // reads it: the first call gives 1 and "uuid-1", whatever the group.
        return {{QStringLiteral("msg_index"), ++envelopeIndex},
                {QStringLiteral("msg_group_key"), groupKey},
                {QStringLiteral("msg_uuid"), QStringLiteral("uuid-%1").arg(envelopeIndex)},
                {QStringLiteral("msg_sender"), info.actorId},
                {QStringLiteral("msg_receiver"), receiver.isEmpty() ? QStringLiteral("all") : receiver}};
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const SentMessage &one : sent)
            texts << one.message;
        return texts;
    }
};

} // namespace streamtest

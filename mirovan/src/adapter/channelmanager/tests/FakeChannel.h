#pragma once
// An in-process stand-in for the signalling library's channel: records what the carrier asks
// and calls the listeners back from its own thread, as the library does.
#include <sendral/MsgChannelNotifyFrom.h>

#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

class FakeChannel : public ChannelInterface
{
public:
    ~FakeChannel() override;

    void setListener(MsgChannelNotify *listener) override { notify = listener; }
    void setRoomListener(OnlineMembersNotify *listener) override { members = listener; }
    void enterRoom(const char *configJson) override;
    void reconnect(const char *address) override;
    void leaveRoom() override;
    void sendMessage(const char *mtype, const char *message, const char *targetid, bool save,
                     bool nosevercache) override;
    void sendNetState(const char *mtype, const char *message, const char *targetid) override;
    void sendAward(const char *mtype, const char *message, const char *targetid) override;
    void getMembers(int from, int to) override;
    int backlogState() override { return backlog; }
    void resendPending() override {}
    void clearPending() override {}
    void searchMembers(const char *searchField) override;

    // Runs the call on a thread of its own and waits for it. The carrier's channel listener is
    // always the extended one (it names it in every configuration), so the fake hands it on so.
    void fromNetworkThread(const std::function<void(MsgChannelNotifyFrom *, OnlineMembersNotify *)> &call);

    // What the carrier did, one line per call: "enterRoom <config>", "send stream|msg|target|1|0"...
    QStringList calls() const;
    QStringList callsStartingWith(const QString &prefix) const;
    void clearCalls();

    MsgChannelNotify *notify = nullptr;
    OnlineMembersNotify *members = nullptr;
    int backlog = 0;

    // The library's two exports over fakes; the last one made is current().
    static ChannelInterface *create();
    static void release(ChannelInterface *channel);
    static FakeChannel *current();

private:
    void record(const QString &line);

    mutable QMutex mMutex;
    QStringList mCalls;
};

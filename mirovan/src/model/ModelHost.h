#pragma once
// What the client's records ask of the services built on them: the hub's notices, the reports,
// the class control's record mode and device states, the chat page, and the signalling and
// business sessions. The records stand below all of those and know none of them; the client
// implements this interface and hands it down as its library loads (ClientContextHosts.cpp), as
// records exist before and without a context. The base is a client without those services:
// nothing is announced, reported or sent, and there is no class control.
#include <QDateTime>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <functional>

class ClassEntry;
class QObject;
class RemoteDataStore;
class UserManager;

class ModelHost
{
public:
    enum class ClassNotice {
        Started,
        Ended,
        StartFailed,
        EndFailed,
        StatusUpdated,
        StartRequested,
        EndRequested,
    };
    enum class TeacherNotice {
        Joined,
        Left,
        WentOffline,
    };
    // A business answer about a class, as an entry reads it: the outcome (1 accepted, 2 refused,
    // 3 transport error, 4 no reply), the server's message and time, the action ("start", "end",
    // empty for a status), the class it names, and the class's status in client numbering (0 when
    // the answer has none).
    struct ClassAnswer
    {
        int code = 3;
        QString message;
        QDateTime time;
        QString action;
        QString appId;
        QString roomId;
        int status = 0;
        QDateTime actualStartTime;
        QDateTime endTime;
    };

    virtual ~ModelHost() = default;

    // The hub's class and teacher notices, and a user's new star count.
    virtual void announceClass(ClassNotice notice, const ClassEntry *entry, const QString &message = QString());
    virtual void announceTeacher(TeacherNotice notice);
    virtual void announceRankScore(const QString &userId, int score);
    // Connects the start page's answer to a light-weight start (or end) request to the entry's
    // slot, once however often it is asked.
    virtual void connectLightWeightResponse(ClassEntry *entry, bool start);
    // The hub's sign-in and sign-out, queued to the receiver's thread.
    virtual QMetaObject::Connection connectUserLogin(QObject *receiver, std::function<void(QString)> slot);
    virtual QMetaObject::Connection connectUserLogOut(QObject *receiver, std::function<void()> slot);

    // Reports.
    virtual void reportWrongClassState(bool starting, const QString &message);
    virtual void reportClassOperate(bool starting, const QString &message);
    virtual void reportClassOperateResult(bool starting, int status, const QString &message);
    virtual void reportVirovovuAuthorized(bool authorized);
    virtual void reportVirovovuAuthResult(bool authorized, const QString &guestId, int status);
    virtual void reportCommonTip(const QString &itype, const QString &message);

    // The class control: its record mode (0 without one), and whether it controls devices and
    // the user's microphone is muted.
    virtual int currentRecordMode() const;
    virtual bool hasDeviceControl() const;
    virtual bool isAudioMuted(const QString &userId) const;
    // The chat page follows an experience lesson's end.
    virtual void experienceLessonStatusChanged(const ClassEntry *entry);

    // The signalling sessions, where they exist.
    virtual void sendUserState(const QString &userId, const QString &states, const QString &receiver);
    virtual void syncNoteState(int page, bool noteState, const QString &userId);
    virtual void sendSmallClassGroupInfo(bool first);
    // Connects the received user states to the manager; false without a signalling session.
    virtual bool connectUserStates(UserManager *manager);
    // The business service's reward changes, and dropping every connection of the receiver to it.
    virtual void connectRewardChanges(QObject *receiver, std::function<void(QString userId, int all, int user)> slot);
    virtual void disconnectBusinessService(QObject *receiver);
    // The context's business service as an object to follow and disconnect from; null without one.
    virtual QObject *businessService() const;
    // Its blocking class operations; without a service the ids are empty and the answer is the
    // default one (code 3).
    virtual QStringList requestInnerInstId(const QString &token, int timeoutSeconds);
    virtual ClassAnswer startClass(const QString &appId, const QString &userId, const QString &roomId, int recordMode,
                                   const QString &token);
    virtual ClassAnswer endClass(const QString &appId, const QString &userId, const QString &roomId,
                                 const QString &token);
    // Hands the service's asynchronous start, end and status answers to the entry while it lives.
    virtual void connectClassAnswers(ClassEntry *entry);
    // The per-lesson raw values: the requests, and the four answers connected to the store's slots.
    virtual void getRemoteRawData(int dataType, int institutionId, const QString &lessonId);
    virtual void setRemoteRawData(int dataType, int institutionId, const QString &lessonId, const QString &userId,
                                  const QString &value);
    virtual void connectRemoteRawData(RemoteDataStore *store);
};

// The client's host once handed down, else the base.
ModelHost &modelHost();
void setModelHost(ModelHost *host);

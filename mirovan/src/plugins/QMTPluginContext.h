#pragma once
// Plug-in context of an interactive lesson ("QMT", class mode 1000). It carries the lesson's
// "interactiveCmd" messages between the teacher's client and the students' clients, feeds the
// online member list, the class events and the courseware's quiz messages to the teacher-side
// logic, which it creates for a teacher board and owns. Students' and assistants' clients get
// the context but never the logic, so every forwarded event is then dropped.
//
// Entry points the teacher board calls (the base operations, by place): setClassBoard from the
// class page, onJoinClassRoom from its join, onUserJoined with the user who joined,
// onClassStarted before its own post-start work, onOnlineDocCmd after its own handling of a
// received online-document command. GUI thread only.
#include "plugins/PluginContext.h"

#include <QPointer>
#include <QVector>

#include <memory>

#include "adapter/channelmanager/OnlineListCommunicator.h"
class QMTTeacherClassBoard;

class QMTPluginContext : public PluginContext
{
    Q_OBJECT
public:
    explicit QMTPluginContext(QObject *parent = nullptr);
    ~QMTPluginContext() override;

    void setClassBoard(QWidget *board) override;
    void attachStreamSession(StreamSession *session) override;
    void onDocPrivateMessage(QString msg, QString body) override;
    void onJoinClassRoom(ClassEntry *entry) override;
    void checkRoomStatus(ClassEntry *entry) override;
    void onUserJoined(User *user) override;
    void onClassStarted(ClassEntry *entry) override;
    void onOnlineDocCmd(QString cmd, QString version) override;
    KVRDocJSSDK *createDocJSSDK(WebKitView *view, SlideAdapter *adapter) override;

    // The teacher-side logic; null on students' and assistants' clients and before the page.
    QMTTeacherClassBoard *teacherLogic() const { return m_teacherLogic.get(); }

    // Wraps a command's JSON text in the "interactiveCmd" envelope and sends it to one member
    // (empty: everybody in the room). A command that is not JSON is dropped with a log line.
    void sendInteractiveCmd(const QString &cmd, const QString &targetUserId);
    // Asks the member page for the whole online list.
    void requestMemberList();
    // The envelope of a command, keys in the order the students read them.
    static QString interactiveMessage(const QString &cmd);

private slots:
    void onMessageReceived(QString message, QString senderId);
    void onRecvOnlineMembers(QVector<OnlineMemberItem> members);
    void onMemberEnterRoom(OnlineMemberItem member);
    void onMemberOffline(QString uid, bool isLogout);

private:
    std::unique_ptr<QMTTeacherClassBoard> m_teacherLogic;
    QMetaObject::Connection m_sessionConnection;
};

#pragma once
// Stateless process-wide hub of signals through which the client's subsystems reach each other.
#include <QObject>
#include <QString>

class ClassEntry;
class QWidget;

// Result of entering a class, announced when the join wait ends.
enum eJoinStateResult {
    JoinStateSuccess = 0,
    JoinStateMediaFailed = 1,
    JoinStateChannelFailed = 2,
    JoinStateVirovovuFailed = 3,
    JoinStateChannelAndVirovovuFailedVirovovuLast = 4,
    JoinStateChannelAndVirovovuFailedChannelLast = 5,
    JoinStateDocRecoverFailed = 6,
};

class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    static NotificationCenter *instance();

signals:
    void signal_userLogin(const QString &userId);
    void signal_TeacherJoin();
    void signal_TeacherLeave();
    void signal_TeacherOffLine();

    void signal_classStarted(const ClassEntry *entry);
    void signal_classEnd(const ClassEntry *entry);
    void signal_startClassFailed(const ClassEntry *entry, QString message);
    void signal_endClassFailed(const ClassEntry *entry, QString message);
    void signal_classStatusUpdated(const ClassEntry *entry);
    void signal_startClassReq(const ClassEntry *entry);
    void signal_endClassReq(const ClassEntry *entry);
    void signal_lightweight_startClassResponse(QString classId, bool success, QString message);
    void sinnal_lightweight_endClassResponse(QString classId, bool success, QString message);

    void signal_start_join_waiting();
    void signal_stop_join_waiting(eJoinStateResult result);
    void signal_enable_user_operate(bool enable);
    void signal_net_disconnect(bool disconnected);

    void signal_studentRankUpdatedScore(QString userId, int score);
    void signal_networkStateChanged(bool connected);
    void signal_abnormal_log_report(const QString &word);

    void signal_beforeUploadFile(QString docGUID);
    void signal_afterUploadFile(int status, QString docName, QString docURL, QString docGUID);
    void signal_showPopWindow(QWidget *window, bool shown);

private:
    NotificationCenter() = default;
};

#pragma once
// The teacher-side logic of an interactive lesson: keeps the class's students, groups, praise
// and quiz results (ClassBoardInfo), forms groups when the teacher starts the class, places
// latecomers, counts the students' praise, ranks each quiz and tells every student its group,
// the praise total, its group's best and the final scores. A plain object, not a board: the
// interactive-lesson plug-in context creates it for a teacher board and owns it; the student
// list page reads classInfo(). Commands from students count only from a student of the class
// as the carrier names the sender. GUI thread only.
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QVector>

#include <memory>

#include "adapter/channelmanager/OnlineListCommunicator.h"
class ClassBoardInfo;
class ClassEntry;
class GroupInfo;
class QMTPluginContext;
class QWidget;
class StudentInfo;

class QMTTeacherClassBoard : public QObject
{
    Q_OBJECT
public:
    // Student status values of the class data.
    enum StudentStatus { Online = 1, Offline = 2, LoggedOut = 3 };

    // board: the teacher's class board, a QMTLessonBoard; not owned.
    QMTTeacherClassBoard(QMTPluginContext *context, QWidget *board);
    ~QMTTeacherClassBoard() override;

    // The class data, null before joinClassRoom.
    ClassBoardInfo *classInfo() const { return m_classInfo.get(); }
    int groupSize() const { return m_groupSize; }
    bool isQuizRunning() const { return m_quizRunning; }
    // The quiz result page of the last stopped quiz, while it is open.
    QWidget *resultPage() const;

    // Creates the class data for the class, restores what was saved for it and asks for the
    // online list.
    void joinClassRoom(ClassEntry *entry);
    void onTestStarted(int tid);
    // Opens the result page, ranks the quiz and sends each group's best to its students.
    void onTestStopped(int tid);
    // Sends every student its final standing; marks the current document as done.
    void sendFinalScore();
    // The courseware page's answer to its final-score request: the first ten groups and the first
    // ten students of the class, by total.
    QString finalScorePageData();
    void startLatencyTest();
    // The courseware page's latency clock: the tick count in units of 100 ms.
    static QString latencyTimeText(qint64 tickMs);

    // The open courseware; the courseware's score reports name it too.
    void setCurrentDocId(const QString &docId) { m_currentDocId = docId; }
    QString currentDocId() const { return m_currentDocId; }
    bool isFinalScoreSent(const QString &docId) const { return m_finalScoreSent.value(docId); }

    // The delays that merge bursts of praise and of member list changes into one update.
    void setSyncDelays(int praiseMs, int memberListMs);

    // Splits the class's students, in order, into groups of the given size (Team1, Team2, ...).
    void formGroups(int size);

signals:
    void signal_studentListChanged();
    void signal_studentInfoChanged(QString userid);
    void signal_setClassScore(QString uid, int score, int totalScore);
    void signal_classRewardUpdated(int count);

public slots:
    void onRecivedMemberList(QVector<OnlineMemberItem> members);
    void onMemberEnterRoom(OnlineMemberItem member);
    void onMemberOffline(QString uid, bool isLogout);
    void onStudentJoined(QString id);
    void onClassStarted(const ClassEntry *entry);
    // A courseware message of a student's page; senderId is the member the carrier names as the
    // sender of the document command (a score counts only for its own sender).
    void onDocSendMessage(QString docID, QString msg, QString body, QString senderId);

private slots:
    void onRecivedInteractiveCmd(QString msg, QString version, QString senderId);
    void onRecivedPraiseCmd(QString uid);
    void onTimerSyncPraiseCount();
    void onTimerSyncMemberList();
    void onLatencyTestAck(QString msg);

private:
    void takeMember(const OnlineMemberItem &member);
    void placeStudent(const QSharedPointer<StudentInfo> &student);
    void scheduleMemberListSync();
    void sendToStudent(const QString &cmd, const QString &userId);
    static void sendDocCmd(const QString &cmd, const QString &userId);
    void sendDocCmdLater(const QString &cmd, const QString &userId);
    // A student of the class who is online now, as the carrier named the sender.
    bool isOnlineStudent(const QString &senderId) const;
    void rankStudents(int tid);
    void rankGroups(int tid);
    void sendGroupRanks(int tid);
    QString syncOrderGroupList(const QSharedPointer<GroupInfo> &group, const QSharedPointer<StudentInfo> &student,
                               const QJsonArray &groups, const QJsonArray &students) const;
    QSharedPointer<GroupInfo> groupOf(const QSharedPointer<StudentInfo> &student) const;
    static int currentClassStatus();

    QPointer<QMTPluginContext> m_context;
    std::unique_ptr<ClassBoardInfo> m_classInfo;
    QPointer<QWidget> m_board;
    bool m_praiseSyncPending = false;
    bool m_quizRunning = false;
    QHash<QString, bool> m_finalScoreSent;
    int m_groupSize = 20;
    bool m_memberListSyncPending = false;
    int m_praiseSyncMs = 1000;
    int m_memberListSyncMs = 3000;
    QString m_currentDocId;
    QPointer<QWidget> m_resultPage;
};

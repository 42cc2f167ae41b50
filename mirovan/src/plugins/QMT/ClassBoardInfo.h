#pragma once
// The class-board model of an interactive lesson: its students and groups with presence, praise,
// scores and ranks, their JSON views, and a model file that lets a restarted client find the
// scores again. Main thread only; only the file write runs on the global thread pool.
#include "plugins/QMT/GroupInfo.h"

#include <QJsonArray>
#include <QJsonObject>

class ClassBoardInfo : public QObject
{
    Q_OBJECT
public:
    explicit ClassBoardInfo(const QString &classUniqueId);
    // Saves once more.
    ~ClassBoardInfo() override;

    // Reads the model file when there is one and starts the 60 s saves; always true.
    bool load();
    // Writes the model file in the background; writes of one file never overlap and the last
    // one asked for is what the file keeps.
    void save();
    // The model file: "classboardinfo" and the class unique id, made safe for a file name, in
    // the client's writable data folder.
    QString filePath() const;

    int praiseCount() const { return praiseCount_; }
    void setPraiseCount(int count) { praiseCount_ = count; }
    int onlineCount() const { return onlineCount_; }
    void setOnlineCount(int count) { onlineCount_ = count; }

    bool addStudent(const QSharedPointer<StudentInfo> &student);
    QSharedPointer<StudentInfo> student(const QString &id) const { return studentsById_.value(id); }
    bool removeStudent(const QString &id);
    bool addGroup(const QSharedPointer<GroupInfo> &group);
    QList<QSharedPointer<StudentInfo>> students() const { return students_; }
    QList<QSharedPointer<GroupInfo>> groups() const { return groups_; }

    static QJsonObject studentJson(const StudentInfo &student);
    QJsonArray studentsJson(const QList<QSharedPointer<StudentInfo>> &students) const;
    QJsonObject studentJson(const QString &id) const;
    static QJsonObject groupJson(const QSharedPointer<GroupInfo> &group);
    QJsonArray groupsJson(const QList<QSharedPointer<GroupInfo>> &groups) const;

    QList<QSharedPointer<StudentInfo>> rankedStudents();
    QList<QSharedPointer<GroupInfo>> rankedGroups();

    // Waits until every model file write asked for so far is done (for shutdown and tests).
    static void waitForWrites();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void read(const QJsonObject &document);

    QString classUniqueId_;
    int praiseCount_ = 0;
    int onlineCount_ = 0;
    int saveTimerId_ = 0;
    QMap<QString, QSharedPointer<StudentInfo>> studentsById_;
    QList<QSharedPointer<StudentInfo>> students_;
    QMap<QString, QSharedPointer<GroupInfo>> groupsById_;
    QList<QSharedPointer<GroupInfo>> groups_;
};

#pragma once
// One group of an interactive lesson's class-board model: its members, scores and ranks per test.
// Held through shared pointers only; it hands its members a weak link to itself.
#include "plugins/QMT/StudentInfo.h"

#include <QEnableSharedFromThis>
#include <QList>

class GroupInfo : public QObject, public QEnableSharedFromThis<GroupInfo>
{
    Q_OBJECT
public:
    GroupInfo(const QString &id, const QString &name, int maxCount);

    QString id() const { return id_; }
    QString name() const { return name_; }
    int maxCount() const { return maxCount_; }
    int totalScore() const { return totalScore_; }
    void setTotalScore(int total) { totalScore_ = total; }
    void setScore(int testId, int score) { scores_[testId] = score; }
    int score(int testId) { return scores_[testId]; }
    void setRank(int testId, int rank) { ranks_[testId] = rank; }
    QMap<int, int> scores() const { return scores_; }
    QMap<int, int> ranks() const { return ranks_; }
    QList<QSharedPointer<StudentInfo>> students() const { return students_; }

    bool addStudent(const QSharedPointer<StudentInfo> &student);
    bool removeStudent(const QString &id);
    bool isFull() const { return students_.size() >= maxCount_; }
    // The test's score as the members' sum, the total as the sum of the members' totals.
    void updateScore(int testId);
    // Members by total score, highest first; each member's total recomputed from its scores.
    QList<QSharedPointer<StudentInfo>> rankedStudents();
    // Members by their rank in the test, lowest first; equal ranks in reverse member order.
    QList<QSharedPointer<StudentInfo>> studentsByRank(int testId);

private:
    QString id_;
    QString name_;
    int totalScore_ = 0;
    QMap<int, int> scores_;
    QMap<int, int> ranks_;
    int maxCount_;
    QList<QSharedPointer<StudentInfo>> students_;
    QMap<QString, QSharedPointer<StudentInfo>> studentsById_;
};

// The model's containers: a list in the order added and a map by id holding the same objects.
template <typename T>
bool addById(QMap<QString, QSharedPointer<T>> &byId, QList<QSharedPointer<T>> &list, const QSharedPointer<T> &item)
{
    if (!item || byId.contains(item->id()))
        return false;
    list.append(item);
    byId.insert(item->id(), item);
    return true;
}

// Takes the id out of the map and its first list entry out of the list; false when absent.
template <typename T>
bool removeById(QMap<QString, QSharedPointer<T>> &byId, QList<QSharedPointer<T>> &list, const QString &id)
{
    if (!byId.remove(id))
        return false;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i)->id() == id) {
            list.removeAt(i);
            break;
        }
    }
    return true;
}

// Students by total score, highest first, each total recomputed from the student's scores.
QList<QSharedPointer<StudentInfo>> rankByTotalScore(QList<QSharedPointer<StudentInfo>> students);

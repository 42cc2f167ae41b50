/*
 * Keeps one group's members in step in a list and an id map, and sums and sorts their scores. Each
 * member gets a link back to its group as it joins. Rankings sort a copy of the pointer list, so
 * the member order stays, but the totals worked out on the way are stored in the shared student
 * objects.
 */
#include "plugins/QMT/GroupInfo.h"

#include <algorithm>

QList<QSharedPointer<StudentInfo>> rankByTotalScore(QList<QSharedPointer<StudentInfo>> students)
{
    for (const QSharedPointer<StudentInfo> &student : qAsConst(students)) {
        int total = 0;
        const QMap<int, int> scores = student->scores();
        for (int value : scores)
            total += value;
        student->setTotalScore(total);
    }
    // Stable, so equal totals keep their incoming order: A, B, C with 5, 9, 5 come out as B, A, C.
    std::stable_sort(students.begin(), students.end(),
                     [](const QSharedPointer<StudentInfo> &a, const QSharedPointer<StudentInfo> &b) {
                         return a->totalScore() > b->totalScore();
                     });
    return students;
}

GroupInfo::GroupInfo(const QString &id, const QString &name, int maxCount)
    : id_(id)
    , name_(name)
    , maxCount_(maxCount)
{
}

bool GroupInfo::addStudent(const QSharedPointer<StudentInfo> &student)
{
    if (!student || studentsById_.contains(student->id()))
        return false;
    // sharedFromThis needs a shared pointer that already owns the group, so create the group
    // through one before adding members.
    student->setGroup(sharedFromThis());
    return addById(studentsById_, students_, student);
}

bool GroupInfo::removeStudent(const QString &id)
{
    return removeById(studentsById_, students_, id);
}

void GroupInfo::updateScore(int testId)
{
    int sum = 0;
    int total = 0;
    for (const QSharedPointer<StudentInfo> &student : qAsConst(students_)) {
        sum += student->score(testId);
        total += student->totalScore();
    }
    // Assigned, not added, so a resent score is not counted twice.
    scores_[testId] = sum;
    totalScore_ = total;
}

QList<QSharedPointer<StudentInfo>> GroupInfo::rankedStudents()
{
    return rankByTotalScore(students_);
}

QList<QSharedPointer<StudentInfo>> GroupInfo::studentsByRank(int testId)
{
    QList<QSharedPointer<StudentInfo>> members = students_;
    std::reverse(members.begin(), members.end());
    for (const QSharedPointer<StudentInfo> &student : qAsConst(members))
        student->rank(testId);
    std::stable_sort(members.begin(), members.end(),
                     [testId](const QSharedPointer<StudentInfo> &a, const QSharedPointer<StudentInfo> &b) {
                         return a->ranks().value(testId) < b->ranks().value(testId);
                     });
    return members;
}

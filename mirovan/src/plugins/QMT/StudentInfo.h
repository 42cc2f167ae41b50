#pragma once
// One student of an interactive lesson's class-board model: presence, praise, scores and ranks
// per test, and a weak link to its group.
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QWeakPointer>

class GroupInfo;

class StudentInfo : public QObject
{
    Q_OBJECT
public:
    StudentInfo(const QString &id, const QString &name, const QString &avatar);

    QString id() const { return id_; }
    QString name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    QString avatar() const { return avatar_; }
    void setAvatar(const QString &avatar) { avatar_ = avatar; }
    int status() const { return status_; }
    void setStatus(int status) { status_ = status; }
    int praise() const { return praise_; }
    void setPraise(int praise) { praise_ = praise; }
    int totalScore() const { return totalScore_; }
    void setTotalScore(int total) { totalScore_ = total; }
    int withinGroupRank() const { return withinGroupRank_; }
    void setWithinGroupRank(int rank) { withinGroupRank_ = rank; }

    // A repeated score of one test replaces that test's share of the total.
    void addScore(int testId, int score);
    // Creates a missing entry with 0.
    int score(int testId);
    void setScore(int testId, int score) { scores_[testId] = score; }
    void setRank(int testId, int rank) { ranks_[testId] = rank; }
    int rank(int testId);
    QMap<int, int> scores() const { return scores_; }
    QMap<int, int> ranks() const { return ranks_; }
    QWeakPointer<GroupInfo> group() const { return group_; }
    void setGroup(const QWeakPointer<GroupInfo> &group) { group_ = group; }

private:
    QString id_;
    QString name_;
    QString avatar_;
    int withinGroupRank_ = 0;
    int status_ = 1;
    int praise_ = 0;
    int totalScore_ = 0;
    QMap<int, int> scores_;
    QMap<int, int> ranks_;
    QWeakPointer<GroupInfo> group_;
};

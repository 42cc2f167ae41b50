#include "plugins/QMT/StudentInfo.h"

StudentInfo::StudentInfo(const QString &id, const QString &name, const QString &avatar)
    : id_(id)
    , name_(name)
    , avatar_(avatar)
{
}

void StudentInfo::addScore(int testId, int score)
{
    // A repeated report replaces its test's share instead of adding it twice to the total.
    const auto it = scores_.constFind(testId);
    if (it != scores_.constEnd())
        totalScore_ -= it.value();
    scores_[testId] = score;
    totalScore_ += score;
}

int StudentInfo::score(int testId)
{
    return scores_[testId];
}

int StudentInfo::rank(int testId)
{
    return ranks_[testId];
}

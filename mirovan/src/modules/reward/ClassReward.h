#pragma once
// Reward controller of one class, built for the class mode of that class.
#include <QObject>
#include <QStringList>

class ClassReward : public QObject
{
    Q_OBJECT
public:
    explicit ClassReward(int classMode);
    int classMode() const { return m_classMode; }
    // Sends a class reward of count stars to the students through the business service: 0 when
    // sent, 5 when the signalling channel is not connected (after the "waitforreward" tip), 1
    // without a class, a user or a service.
    int sendReward(const QStringList &ids, int count, bool rewardAll);
    // The class's total reward count as the last reward message gave it.
    void setTotalCount(int count) { m_totalCount = count; }
    int totalCount() const { return m_totalCount; }

private:
    int m_classMode;
    int m_totalCount = 0;
};

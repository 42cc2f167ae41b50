#pragma once
// Reward controller of one class, built for the class mode of that class.
#include <QObject>

class ClassReward : public QObject
{
    Q_OBJECT
public:
    explicit ClassReward(int classMode);
    int classMode() const { return m_classMode; }

private:
    int m_classMode;
};

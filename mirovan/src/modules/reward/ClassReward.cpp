#include "modules/reward/ClassReward.h"

#include <QDebug>

ClassReward::ClassReward(int classMode) : m_classMode(classMode)
{
    qDebug() << "ClassReward::ClassReward: classMode=" << classMode;
}

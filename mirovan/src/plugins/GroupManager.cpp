#include "plugins/GroupManager.h"

#include <QDebug>

void GroupManager::reset()
{
    qDebug() << "GroupManager::reset";
}

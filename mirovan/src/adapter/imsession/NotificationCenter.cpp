#include "adapter/imsession/NotificationCenter.h"

#include <QMetaType>

NotificationCenter *NotificationCenter::instance()
{
    // Created on first use and never deleted: emitters may still run while the process ends.
    static NotificationCenter *center = [] {
        qRegisterMetaType<eJoinStateResult>("eJoinStateResult");
        qRegisterMetaType<eLeaveFrom>("eLeaveFrom");
        qRegisterMetaType<StreamType>("StreamType");
        return new NotificationCenter();
    }();
    return center;
}

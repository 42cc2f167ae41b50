#include "adapter/imsession/NotificationCenter.h"

#include <QCoreApplication>
#include <QMetaType>

NotificationCenter *NotificationCenter::instance()
{
    // Created on first use and never deleted: emitters may still run while the process ends.
    static NotificationCenter *center = [] {
        qRegisterMetaType<eJoinStateResult>("eJoinStateResult");
        qRegisterMetaType<eLeaveFrom>("eLeaveFrom");
        qRegisterMetaType<StreamType>("StreamType");
        auto *hub = new NotificationCenter();
        // The log writer's thread may be the first caller: the hub still belongs to the main
        // thread, so it never hangs on a thread that ends.
        if (QCoreApplication *app = QCoreApplication::instance())
            hub->moveToThread(app->thread());
        return hub;
    }();
    return center;
}

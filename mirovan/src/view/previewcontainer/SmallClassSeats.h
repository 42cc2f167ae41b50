#pragma once
// What the small-class seat containers read of the client: the current user, the device
// controller of the class, the most students a class seats and the UI texts. Main thread only.
#include "ClientContext.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "utils/uisettings/UISettings.h"

namespace smallclassseats {

inline ClientContext *context()
{
    return ClientContext::instance();
}

inline const User *me()
{
    return context() ? context()->getCurrentUser() : nullptr;
}

inline DeviceController *devices()
{
    ClassController *controller = context() ? context()->getClassController() : nullptr;
    return controller ? controller->getDeviceController() : nullptr;
}

inline int maxStudents()
{
    return context() ? context()->getSmallClassMaxStudent() : 32;
}

inline QString text(const QString &key)
{
    return UISettings::instance()->getString(key);
}

} // namespace smallclassseats

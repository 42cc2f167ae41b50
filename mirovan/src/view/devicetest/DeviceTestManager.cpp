#include "view/devicetest/DeviceTestManager.h"

DeviceTestManager *DeviceTestManager::instance()
{
    static DeviceTestManager *manager = new DeviceTestManager; // lives until the process ends
    return manager;
}

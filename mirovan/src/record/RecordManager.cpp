#include "record/RecordManager.h"

RecordManager *RecordManager::instance()
{
    static RecordManager *manager = new RecordManager();
    return manager;
}

void RecordManager::destroy()
{
    // Without initialisation the manager holds no adapter and no class connections.
}

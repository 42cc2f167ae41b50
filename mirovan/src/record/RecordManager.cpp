#include "record/RecordManager.h"

#include <QDebug>

RecordManager *RecordManager::instance()
{
    static RecordManager *manager = new RecordManager();
    return manager;
}

void RecordManager::destroy()
{
    if (!m_initialized)
        return;
    qDebug() << "RecordManager::destroy";
    qDebug() << "recordAdapter == nullptr.";
    m_initialized = false;
}

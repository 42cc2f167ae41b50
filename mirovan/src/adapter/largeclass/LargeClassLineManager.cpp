#include "adapter/largeclass/LargeClassLineManager.h"

#include <QDebug>

namespace {
LargeClassLineManager *manager = nullptr;
}

void LargeClassLineManager::createInstance()
{
    if (!manager)
        manager = new LargeClassLineManager();
}

LargeClassLineManager *LargeClassLineManager::instance()
{
    return manager;
}

void LargeClassLineManager::parseBackupLines(const QString &replyText)
{
    qDebug() << "LargeClassLineManager::parseBackupLines: length" << replyText.size();
    m_replyText = replyText;
}

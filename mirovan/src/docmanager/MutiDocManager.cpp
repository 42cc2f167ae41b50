#include "docmanager/MutiDocManager.h"

#include <QDebug>

MutiDocManager *MutiDocManager::instance()
{
    static MutiDocManager manager;
    return &manager;
}

void MutiDocManager::pendingOpenProcessNext()
{
    qDebug() << "DocProcessTag:MutiDocManager::pendingOpenProcessNext";
    emit instance()->signal_pendingOpenProcessNext();
}

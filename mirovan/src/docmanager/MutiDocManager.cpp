#include "docmanager/MutiDocManager.h"

#include "docmanager/POpDocNavList.h"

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

POpDocNavList *MutiDocManager::docNavList()
{
    if (!docNavList_)
        docNavList_ = new POpDocNavList;
    return docNavList_;
}

#include "docmanager/POpDocNavList.h"

#include "docmanager/MutiDocManager.h"

#include <QListWidget>
#include <QVBoxLayout>

POpDocNavList::POpDocNavList(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("docNavList"));
    setStyleSheet(QStringLiteral("QFrame {background-color: rgba(59,63,82,255);} QListWidget {color: white; border: none;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    rows_ = new QListWidget(this);
    column->addWidget(rows_);
}

void POpDocNavList::refresh()
{
    rows_->clear();
    rows_->addItems(MutiDocManager::instance()->openDocumentNames());
}

void POpDocNavList::hideSelf()
{
    hide();
    emit signal_didHide();
}

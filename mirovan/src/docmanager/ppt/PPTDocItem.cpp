#include "docmanager/ppt/PPTDocItem.h"

#include "docmanager/ppt/PPTAdapter.h"

PPTDocItem::PPTDocItem(const QString &docId, QWidget *container, const QString &docName)
    : DocItem(docId, container, docName)
{
    docType_ = 1;
    setAdapter(new PPTAdapter(docId, container));
}

bool PPTDocItem::open()
{
    if (opened_)
        return true;
    opened_ = true;
    return adapter()->openPresentation(docName());
}

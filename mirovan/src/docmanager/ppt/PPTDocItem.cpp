#include "docmanager/ppt/PPTDocItem.h"

#include "docmanager/ppt/PPTAdapter.h"

PPTDocItem::PPTDocItem(const QString &docId, QWidget *container, const QString &docName)
    : OpenOnceDocItem(docId, container, docName)
{
    docType_ = 1;
    setAdapter(new PPTAdapter(docId, container));
}

#include "docmanager/ppt/PPTDocItem.h"

#include "docmanager/ppt/PPTAdapter.h"

PPTDocItem::PPTDocItem(const QString &docId, QWidget *container, const QString &docName)
    : OpenOnceDocItem(docId, container, docName)
{
    docType_ = 1;
    // The set hands its items the board's document area, so that area is the show's canvas.
    setAdapter(new PPTAdapter(docId, container));
}

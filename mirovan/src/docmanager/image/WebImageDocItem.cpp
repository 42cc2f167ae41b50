/*
 * Pairs the item with a WebImageAdapter; docType_ is 3 although that adapter reports 6.
 */
#include "docmanager/image/WebImageDocItem.h"

#include "docmanager/image/WebImageAdapter.h"

WebImageDocItem::WebImageDocItem(const QString &docId, QWidget *container, const QString &docName)
    : OpenOnceDocItem(docId, container, docName)
{
    docType_ = 3;
    setAdapter(new WebImageAdapter(docId, container));
}

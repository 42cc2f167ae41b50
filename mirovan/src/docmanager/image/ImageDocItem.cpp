#include "docmanager/image/ImageDocItem.h"

#include "docmanager/image/ImageAdapter.h"

ImageDocItem::ImageDocItem(const QString &docId, QWidget *container, const QString &docName)
    : DocItem(docId, container, docName)
{
    docType_ = 3;
    setAdapter(new ImageAdapter(docId, container));
}

bool ImageDocItem::open()
{
    if (opened_)
        return true;
    opened_ = true;
    return adapter()->openPresentation(docName());
}

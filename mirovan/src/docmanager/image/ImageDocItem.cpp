/*
 * Gives an OpenOnceDocItem of kind 3 the ImageAdapter that decodes and shows the picture.
 */
#include "docmanager/image/ImageDocItem.h"

#include "docmanager/image/ImageAdapter.h"

ImageDocItem::ImageDocItem(const QString &docId, QWidget *container, const QString &docName)
    : OpenOnceDocItem(docId, container, docName)
{
    docType_ = 3;
    setAdapter(new ImageAdapter(docId, container));
}

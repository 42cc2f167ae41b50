#include "docmanager/image/WebImageDocItem.h"

#include "docmanager/image/WebImageAdapter.h"

WebImageDocItem::WebImageDocItem(const QString &docId, QWidget *container, const QString &docName)
    : DocItem(docId, container, docName)
{
    docType_ = 3;
    setAdapter(new WebImageAdapter(docId, container));
}

bool WebImageDocItem::open()
{
    if (opened_)
        return true;
    opened_ = true;
    return adapter()->openPresentation(docName());
}

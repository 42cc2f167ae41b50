/*
 * Passes the first open on to the adapter and answers later ones from a flag that is already set
 * while the document opens, whatever the result.
 */
#include "docmanager/OpenOnceDocItem.h"

#include "adapter/docadapter/SlideAdapter.h"

bool OpenOnceDocItem::open()
{
    if (opened_)
        return true;
    opened_ = true;
    return openDocument();
}

bool OpenOnceDocItem::openDocument()
{
    return adapter()->openPresentation(docName());
}

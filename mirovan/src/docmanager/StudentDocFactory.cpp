#include "docmanager/StudentDocFactory.h"

#include "docmanager/whiteboard/WhiteBoardAdapter.h"
#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"
#include "utils/utility/Utility.h"

SlideAdapter *StudentDocFactory::create(const QString &docId, int docType, QWidget *container)
{
    if (docType == DocType::Whiteboard)
        return new WhiteBoardAdapter(docId, container);
    if (DocType::isH5Page(docType))
        return new CefWebPPTAdapterAsync(docId, container, docType);
    return nullptr;
}

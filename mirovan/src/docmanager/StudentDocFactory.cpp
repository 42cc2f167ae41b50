#include "docmanager/StudentDocFactory.h"

#include "docmanager/whiteboard/WhiteBoardAdapter.h"
#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"
#include "utils/utility/Utility.h"

SlideAdapter *StudentDocFactory::create(const QString &docId, int docType, QWidget *container)
{
    switch (docType) {
    case DocType::Whiteboard:
        return new WhiteBoardAdapter(docId, container);
    case DocType::PdfPage:
    case DocType::H5Courseware:
    case DocType::ICourse:
    case DocType::WordPage:
    case DocType::H5CoursewareSecond:
    case DocType::ImageHostPage:
        return new CefWebPPTAdapterAsync(docId, container, docType);
    default:
        return nullptr;
    }
}

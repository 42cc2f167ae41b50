#include "docmanager/WebPPTDocItem.h"

#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"

WebPPTDocItem::WebPPTDocItem(const QString &docId, QWidget *container, const QString &docName, int subType)
    : DocItem(docId, container, docName)
{
    docType_ = 5;
    auto *adapter = new CefWebPPTAdapterAsync(docId, container, subType);
    connect(adapter, &SlideAdapter::signal_slideOpened, this, &DocItem::signal_openedFinished);
    setAdapter(adapter);
}

bool WebPPTDocItem::open()
{
    if (opened_)
        return true;
    opened_ = true;
    return adapter()->openPresentationWithBackups(docName(), backupUrls());
}

/*
 * Wraps a page shown by CefWebPPTAdapterAsync as a document item, relaying the adapter's title and
 * opened signals to whoever listens to the item.
 */
#include "docmanager/WebPPTDocItem.h"

#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"

WebPPTDocItem::WebPPTDocItem(const QString &docId, QWidget *container, const QString &docName, int subType)
    : OpenOnceDocItem(docId, container, docName)
{
    docType_ = 5;
    auto *adapter = new CefWebPPTAdapterAsync(docId, container, subType);
    connect(adapter, &CefWebPPTAdapter::signal_onTitleChanged, this, &WebPPTDocItem::onTitleChanged);
    connect(adapter, &SlideAdapter::signal_slideOpened, this, &DocItem::signal_openedFinished);
    setAdapter(adapter);
}

void WebPPTDocItem::onTitleChanged(QString title)
{
    // The title is stored before the signal goes out, so displayName() already reflects it.
    storeTitle(title);
    emit signal_fileNameChanged(displayName());
}

bool WebPPTDocItem::openDocument()
{
    return adapter()->openPresentationWithBackups(docName(), backupUrls());
}

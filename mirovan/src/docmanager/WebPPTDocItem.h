#pragma once
// The item of an H5 page (H5 courseware, PDF and Word pages, image-host pages): opens the page
// with its backup addresses and reports the page's load as signal_openedFinished.
#include "docmanager/OpenOnceDocItem.h"

class WebPPTDocItem : public OpenOnceDocItem
{
    Q_OBJECT
public:
    // subType: the kind asked for (2, 5, 11, 12, 13 or 14); the item itself is of kind 5.
    WebPPTDocItem(const QString &docId, QWidget *container, const QString &docName, int subType);

public slots:
    // The page's own title names the document from now on.
    void onTitleChanged(QString title);

protected:
    bool openDocument() override;
};

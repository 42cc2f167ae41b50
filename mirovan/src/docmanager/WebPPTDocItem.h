#pragma once
// The item of an H5 page (H5 courseware, PDF and Word pages, image-host pages): opens the page
// with its backup addresses and reports the page's load as signal_openedFinished.
#include "docmanager/DocItem.h"

class WebPPTDocItem : public DocItem
{
    Q_OBJECT
public:
    // subType: the kind asked for (2, 5, 11, 12, 13 or 14); the item itself is of kind 5.
    WebPPTDocItem(const QString &docId, QWidget *container, const QString &docName, int subType);

    bool open() override;
    bool isOpened() override { return opened_; }

private:
    bool opened_ = false;
};

#pragma once
// The item of a web picture: one opening attempt; recorded as a picture (kind 3).
#include "docmanager/OpenOnceDocItem.h"

class WebImageDocItem : public OpenOnceDocItem
{
    Q_OBJECT
public:
    WebImageDocItem(const QString &docId, QWidget *container, const QString &docName);
};

#pragma once
// The item of a local picture: one opening attempt.
#include "docmanager/OpenOnceDocItem.h"

class ImageDocItem : public OpenOnceDocItem
{
    Q_OBJECT
public:
    ImageDocItem(const QString &docId, QWidget *container, const QString &docName);
};

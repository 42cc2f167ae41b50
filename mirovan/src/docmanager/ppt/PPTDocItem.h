#pragma once
// The item of a PowerPoint file: one opening attempt, the show inside the container.
#include "docmanager/OpenOnceDocItem.h"

class PPTDocItem : public OpenOnceDocItem
{
    Q_OBJECT
public:
    PPTDocItem(const QString &docId, QWidget *container, const QString &docName);
};

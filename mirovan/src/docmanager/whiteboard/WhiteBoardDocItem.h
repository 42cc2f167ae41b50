#pragma once
// The item of a whiteboard page, opened once and counted as opened from the start. Its default
// title is the word "whiteboard" with the local time of creation.
#include "docmanager/OpenOnceDocItem.h"

class WhiteBoardDocItem : public OpenOnceDocItem
{
    Q_OBJECT
public:
    WhiteBoardDocItem(const QString &docId, QWidget *container, const QString &docName);

    bool isOpened() override { return true; }
};

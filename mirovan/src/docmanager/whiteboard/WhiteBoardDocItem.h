#pragma once
// The item of a whiteboard page; always opened. Its default title is the word "whiteboard"
// with the local time of creation.
#include "docmanager/DocItem.h"

class WhiteBoardDocItem : public DocItem
{
    Q_OBJECT
public:
    WhiteBoardDocItem(const QString &docId, QWidget *container, const QString &docName);

    bool open() override;
    bool isOpened() override { return true; }
};

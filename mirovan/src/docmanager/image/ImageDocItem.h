#pragma once
// The item of a local picture: one opening attempt.
#include "docmanager/DocItem.h"

class ImageDocItem : public DocItem
{
    Q_OBJECT
public:
    ImageDocItem(const QString &docId, QWidget *container, const QString &docName);

    bool open() override;
    bool isOpened() override { return opened_; }

private:
    bool opened_ = false;
};

#pragma once
// The item of a web picture: one opening attempt; recorded as a picture (kind 3).
#include "docmanager/DocItem.h"

class WebImageDocItem : public DocItem
{
    Q_OBJECT
public:
    WebImageDocItem(const QString &docId, QWidget *container, const QString &docName);

    bool open() override;
    bool isOpened() override { return opened_; }

private:
    bool opened_ = false;
};

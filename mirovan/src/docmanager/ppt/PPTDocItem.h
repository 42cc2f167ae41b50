#pragma once
// The item of a PowerPoint file: one opening attempt, the show inside the container.
#include "docmanager/DocItem.h"

class PPTDocItem : public DocItem
{
    Q_OBJECT
public:
    PPTDocItem(const QString &docId, QWidget *container, const QString &docName);

    bool open() override;
    bool isOpened() override { return opened_; }

private:
    bool opened_ = false;
};

#pragma once
// An item whose document is asked of its adapter once: a later open answers true at once.
#include "docmanager/DocItem.h"

class OpenOnceDocItem : public DocItem
{
    Q_OBJECT
public:
    using DocItem::DocItem;

    bool open() override;
    bool isOpened() override { return opened_; }

protected:
    // The one opening: the adapter's presentation of the item's name.
    virtual bool openDocument();

private:
    bool opened_ = false;
};

#pragma once
// The large group teacher's seats: the switchable small-class container, always in its single
// row of six with fillers on the last page.
#include "view/previewcontainer/ActorsSmallClassPreviewFrameFlexible.h"

class LargeGroupClassTeacherPreviewFrame : public ActorsSmallClassPreviewFrameFlexible
{
    Q_OBJECT
public:
    explicit LargeGroupClassTeacherPreviewFrame(QWidget *parent = nullptr)
        : ActorsSmallClassPreviewFrameFlexible(parent)
    {
    }
    void initLayout() override
    {
        ActorsSmallClassPreviewFrameFlexible::initLayout();
        forceSingleRow();
    }
};

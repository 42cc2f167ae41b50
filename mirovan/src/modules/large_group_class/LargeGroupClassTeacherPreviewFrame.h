#pragma once
// The large group teacher's seats: the small class's seat strip, always in its single row of six
// with fillers on the last page.
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"

class LargeGroupClassTeacherPreviewFrame : public ActorsSmall32ClassPreviewFrameFlexible
{
    Q_OBJECT
public:
    explicit LargeGroupClassTeacherPreviewFrame(QWidget *parent = nullptr)
        : ActorsSmall32ClassPreviewFrameFlexible(parent)
    {
    }
    void initLayout() override
    {
        ActorsSmall32ClassPreviewFrameFlexible::initLayout();
        forceSixSeatLayout();
    }
};

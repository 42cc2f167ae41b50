#pragma once
// The 32 seats of a small class. Only its place in the page so far.
#include "view/previewcontainer/ActorsPreviewFrame.h"

class ActorsSmall32ClassPreviewFrameFlexible : public ActorsPreviewFrame
{
    Q_OBJECT
public:
    explicit ActorsSmall32ClassPreviewFrameFlexible(QWidget *parent = nullptr)
        : ActorsPreviewFrame(parent)
    {
    }
};

#pragma once
// The 32 seats of a small class. Only its place in the page so far.
#include "view/previewcontainer/Actors1vsNPreviewFrame.h"

class ActorsSmall32ClassPreviewFrameFlexible : public Actors1vsNPreviewFrame
{
    Q_OBJECT
public:
    explicit ActorsSmall32ClassPreviewFrameFlexible(QWidget *parent = nullptr)
        : Actors1vsNPreviewFrame(parent)
    {
    }
};

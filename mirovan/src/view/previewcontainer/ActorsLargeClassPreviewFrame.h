#pragma once
// The seats of a large class. Only its place in the page so far.
#include "view/previewcontainer/ActorsPreviewFrame.h"

class ActorsLargeClassPreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT
public:
    explicit ActorsLargeClassPreviewFrame(QWidget *parent = nullptr)
        : ActorsPreviewFrame(parent)
    {
    }
};

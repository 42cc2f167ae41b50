#pragma once
// A student's seats of a small class. Only its place in the page so far.
#include "view/previewcontainer/ActorsPreviewFrame.h"

class ActorsSmallClassPreviewFrameStudentFlexible : public ActorsPreviewFrame
{
    Q_OBJECT
public:
    explicit ActorsSmallClassPreviewFrameStudentFlexible(QWidget *parent = nullptr)
        : ActorsPreviewFrame(parent)
    {
    }
};

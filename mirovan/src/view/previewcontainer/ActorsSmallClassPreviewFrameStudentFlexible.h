#pragma once
// A student's seats of a small class. Only its place in the page so far.
#include "view/previewcontainer/Actors1vsNPreviewFrame.h"

class ActorsSmallClassPreviewFrameStudentFlexible : public Actors1vsNPreviewFrame
{
    Q_OBJECT
public:
    explicit ActorsSmallClassPreviewFrameStudentFlexible(QWidget *parent = nullptr)
        : Actors1vsNPreviewFrame(parent)
    {
    }
};

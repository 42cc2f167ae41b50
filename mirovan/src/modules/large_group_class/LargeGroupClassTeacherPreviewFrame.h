#pragma once
// The teacher's seats of a large group class. Only its place in the page so far.
#include "view/previewcontainer/Actors1vsNPreviewFrame.h"

class LargeGroupClassTeacherPreviewFrame : public Actors1vsNPreviewFrame
{
    Q_OBJECT
public:
    explicit LargeGroupClassTeacherPreviewFrame(QWidget *parent = nullptr)
        : Actors1vsNPreviewFrame(parent)
    {
    }
};

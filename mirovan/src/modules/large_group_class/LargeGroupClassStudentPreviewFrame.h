#pragma once
// The seats of a large group class for everyone but the teacher. Only its place in the page so far.
#include "view/previewcontainer/Actors1vsNPreviewFrame.h"

class LargeGroupClassStudentPreviewFrame : public Actors1vsNPreviewFrame
{
    Q_OBJECT
public:
    explicit LargeGroupClassStudentPreviewFrame(QWidget *parent = nullptr)
        : Actors1vsNPreviewFrame(parent)
    {
    }
};

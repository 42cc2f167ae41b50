#pragma once
// The seats of a large group class for everyone but the teacher. Only its place in the page so far.
#include "view/previewcontainer/ActorsPreviewFrame.h"

class LargeGroupClassStudentPreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT
public:
    explicit LargeGroupClassStudentPreviewFrame(QWidget *parent = nullptr)
        : ActorsPreviewFrame(parent)
    {
    }
};

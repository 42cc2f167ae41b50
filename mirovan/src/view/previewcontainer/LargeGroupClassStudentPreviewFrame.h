#pragma once
// The seats of a large group class for everyone but the teacher: the small-class student row.
#include "view/previewcontainer/ActorsSmallClassPreviewFrameStudentFlexible.h"

class LargeGroupClassStudentPreviewFrame : public ActorsSmallClassPreviewFrameStudentFlexible
{
    Q_OBJECT
public:
    explicit LargeGroupClassStudentPreviewFrame(QWidget *parent = nullptr)
        : ActorsSmallClassPreviewFrameStudentFlexible(parent)
    {
    }
};

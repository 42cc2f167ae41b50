#pragma once
// The floating bar of a large group class for everyone but the teacher. Only its place in the page so far.
#include "view/exploreframe/FloatExploreFrame.h"

class LargeGroupClassStudentFloatExploreFrame : public FloatExploreFrame
{
    Q_OBJECT
public:
    explicit LargeGroupClassStudentFloatExploreFrame(QWidget *parent)
        : FloatExploreFrame(parent)
    {
    }
};

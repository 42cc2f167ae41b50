#pragma once
// The teacher's floating bar of a large group class. Only its place in the page so far.
#include "view/exploreframe/FloatExploreFrame.h"

class LargeGroupClassTeacherFloatExploreFrame : public FloatExploreFrame
{
    Q_OBJECT
public:
    explicit LargeGroupClassTeacherFloatExploreFrame(QWidget *parent)
        : FloatExploreFrame(parent)
    {
    }
};

#pragma once
// The floating bar of a large group class for everyone but the teacher: the common bar.
#include "view/exploreframe/FloatExploreFrame.h"

class LargeGroupClassStudentFloatExploreFrame : public FloatExploreFrame
{
    Q_OBJECT
public:
    explicit LargeGroupClassStudentFloatExploreFrame(QWidget *parent)
        : FloatExploreFrame(parent)
    {
    }

protected:
    QFrame *setupControlBar() override;
};

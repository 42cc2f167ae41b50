#pragma once
// The explore column of a large class. Only its place in the page so far.
#include "view/exploreframe/ExploreFrame.h"

class LargeClassExploreFrame : public ExploreFrame
{
    Q_OBJECT
public:
    explicit LargeClassExploreFrame(QWidget *parent)
        : ExploreFrame(parent)
    {
    }
};

#pragma once
// A student's explore column of a large class. Only its place in the page so far.
#include "view/exploreframe/LargeClassExploreFrame.h"

class StudentLargeClassExploreFrame : public LargeClassExploreFrame
{
    Q_OBJECT
public:
    explicit StudentLargeClassExploreFrame(QWidget *parent)
        : LargeClassExploreFrame(parent)
    {
    }
};

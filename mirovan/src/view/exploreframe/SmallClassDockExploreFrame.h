#pragma once
// The floating bar of one-to-many and small classes. Only its place in the page so far.
#include "view/exploreframe/FloatExploreFrame.h"

class SmallClassDockExploreFrame : public FloatExploreFrame
{
    Q_OBJECT
public:
    explicit SmallClassDockExploreFrame(QWidget *parent)
        : FloatExploreFrame(parent)
    {
    }
};

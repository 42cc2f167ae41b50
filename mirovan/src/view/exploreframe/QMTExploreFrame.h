#pragma once
// The explore column of an interactive lesson. Only its place in the page so far.
#include "view/exploreframe/ExploreFrame.h"

class QMTExploreFrame : public ExploreFrame
{
    Q_OBJECT
public:
    explicit QMTExploreFrame(QWidget *parent)
        : ExploreFrame(parent)
    {
    }
};

#include "view/exploreframe/LargeGroupClassStudentFloatExploreFrame.h"

#include <QDebug>

QFrame *LargeGroupClassStudentFloatExploreFrame::setupControlBar()
{
    qDebug() << "LargeGroupClassStudentFloatExploreFrame::setupControlBar";
    return FloatExploreFrame::setupControlBar();
}

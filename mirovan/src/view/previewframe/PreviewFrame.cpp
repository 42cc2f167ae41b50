#include "view/previewframe/PreviewFrame.h"

PreviewFrame::PreviewFrame(QWidget *parent, bool flag)
    : QFrame(parent)
    , flag_(flag)
{
}

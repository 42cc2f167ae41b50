#include "view/MainWindowPreviewFrame.h"

#include "view/previewframe/VideoCanvas.h"

MainWindowPreviewFrame::MainWindowPreviewFrame(QWidget *parent, bool renderIntoSelf, bool flag)
    : PreviewFrame(parent)
    , renderIntoSelf_(renderIntoSelf)
    , flag_(flag)
{
}

QFrame *MainWindowPreviewFrame::renderWindow()
{
    if (renderIntoSelf_)
        return this;
    return canvas_;
}

#include "view/MainWindowPreviewFrame.h"

#include "view/previewframe/VideoCanvas.h"

MainWindowPreviewFrame::MainWindowPreviewFrame(QWidget *parent, bool selfRender, bool flag)
    : PreviewFrame(parent)
    , selfRender_(selfRender)
    , flag_(flag)
{
}

QFrame *MainWindowPreviewFrame::renderWindow()
{
    if (selfRender_)
        return this;
    return canvas_;
}

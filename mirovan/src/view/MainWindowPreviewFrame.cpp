#include "view/MainWindowPreviewFrame.h"

#include "view/previewframe/VideoCanvas.h"

MainWindowPreviewFrame::MainWindowPreviewFrame(QWidget *parent, bool selfRender, bool flag)
    : PreviewFrame(parent)
    , selfRender_(selfRender)
    , flag_(flag)
{
}

// The base makes the canvas with the frame and tells it to forget the frame when the frame
// goes, so there is no canvas to make here on first use nor to release in a destructor.
QFrame *MainWindowPreviewFrame::renderWindow()
{
    if (selfRender_)
        return this;
    return canvas_;
}

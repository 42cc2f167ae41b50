#include "view/MainWindowPreviewFrame.h"

#include "view/MainWindow.h"
#include "view/previewframe/VideoCanvas.h"

MainWindowPreviewFrame::MainWindowPreviewFrame(QWidget *parent, bool selfRender, bool flag)
    : PreviewFrame(parent, flag)
    , selfRender_(selfRender)
{
}

MainWindowPreviewFrame::~MainWindowPreviewFrame()
{
    if (canvas_ && MainWindow::instance()) {
        canvas_->forgetFrame();
        canvas_ = nullptr;
    }
}

QWidget *MainWindowPreviewFrame::renderCanvas()
{
    if (selfRender_)
        return this;
    if (!canvas_)
        canvas_ = new VideoCanvas(this, this);
    return canvas_;
}

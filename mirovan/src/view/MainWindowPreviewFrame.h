#pragma once
// The seat widget the seat containers make: it renders into itself, or into a canvas of its own
// made on first use.
#include "view/previewframe/PreviewFrame.h"

class MainWindowPreviewFrame : public PreviewFrame
{
    Q_OBJECT
public:
    MainWindowPreviewFrame(QWidget *parent, bool selfRender, bool flag);
    ~MainWindowPreviewFrame() override;

    QWidget *renderCanvas() override;
    void prepareCanvas() override {}
    VideoCanvas *canvas() const { return canvas_; }

private:
    bool selfRender_;
};

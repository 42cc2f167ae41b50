#pragma once
// The seat widget of the class board and the seat containers: it renders into itself, or into
// its canvas.
#include "view/previewframe/PreviewFrame.h"

class MainWindowPreviewFrame : public PreviewFrame
{
    Q_OBJECT
public:
    // The base takes no flag of its own, so the second flag stays with this frame.
    MainWindowPreviewFrame(QWidget *parent, bool selfRender, bool flag);

    QFrame *renderWindow() override;
    void onStreamEnding() override {}
    bool flag() const { return flag_; }

private:
    bool selfRender_;
    bool flag_;
};

#pragma once
// The floating seat window of the one-to-many family and of the class board's screen-share
// player: its seat carries the reduced bar, so a seat control frame can lend its full bar to it,
// and hovering the window announces its seat widget to the container.
#include "view/previewframe/FloatPreviewFrame.h"

class RyFloatPreviewFrame : public FloatPreviewFrame
{
    Q_OBJECT
public:
    using FloatPreviewFrame::FloatPreviewFrame;

    QWidget *createControlBar(PreviewVideoHolder *holder) override;

protected slots:
    void mouseEnter(bool isEnter) override;
};

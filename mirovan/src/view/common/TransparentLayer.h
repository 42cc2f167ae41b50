#pragma once
// A click-through translucent window that follows another widget: same place and size, shown
// and hidden with it; clicks fall through to the windows beneath.
#include "view/common/FrameBase.h"

class TransparentLayer : public FrameBase
{
    Q_OBJECT
public:
    explicit TransparentLayer(QWidget *parent);
    void setMouseTransparent(bool transparent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#pragma once
// A minimal tool dialog whose content is one sample label.
#include "view/common/basedragview/BaseDragFrame.h"

class BaseDragDemoFrame : public BaseDragFrame
{
    Q_OBJECT
public:
    using BaseDragFrame::BaseDragFrame;
    void initContent(QWidget *content) override;
};

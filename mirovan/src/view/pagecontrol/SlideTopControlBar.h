#pragma once
// Top bar of a web-rendered document with one refresh button: it reloads the document's view
// and covers the teacher's content with the board's shadow mask until the reload has ended.
// The document's own retry request does the same as the button.
#include "view/pagecontrol/SlideControlBar.h"

class QPushButton;

class SlideTopControlBar : public SlideControlBar
{
    Q_OBJECT
public:
    // Builds itself; no further set-up call is needed.
    explicit SlideTopControlBar(const QString &containerId, QWidget *parent = nullptr);

    void setSlideAdapter(SlideAdapter *adapter) override;
    void setup() override;
    virtual QPushButton *createButton(const QString &objectName, const QSize &size, const QString &icon,
                                      const QString &hoverIcon, const QString &toolTip);

protected slots:
    void slideOpened(bool successed) override;
    void slideWillEnd() override;
    void slot_loadend();
    void slot_btnRefresh();

private:
    // Shows or hides the shadow mask of the teacher's board this bar sits in, when there is one.
    void setBoardShadowMask(bool show);
};

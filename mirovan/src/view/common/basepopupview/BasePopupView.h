#pragma once
// Base of the small popups that open next to the control that called them: a frameless,
// translucent top-level frame of a fixed size with a nine-patch background, placed on one side of
// the control and closed as soon as it loses activation. Build order: construct, set the size,
// initPopupStyle(), connect, showPopUp(). A popup is shown once and deletes itself on close.
#include "view/common/FrameBase.h"
#include "view/common/NinePatchBackground.h"

// The side of the control the popup opens on; every other value opens it below.
enum ePopUpPosType {
    PopUpLeft = 1,
    PopUpRight = 2,
    PopUpTop = 3,
    PopUpBottom = 4,
};

class BasePopupView : public FrameBase
{
    Q_OBJECT
public:
    explicit BasePopupView(QWidget *parent = nullptr);

    void setPopupWidth(int width);
    void setPopupHeight(int height);
    // Replaces the background with the nine-patch picture at the path.
    void setBackgroundImage(const QString &path);
    void initPopupStyle();
    // Places the popup beside the control, moved by the offsets, and shows it. The position is
    // not kept inside the screen.
    void showPopUp(const QWidget *control, int posType, int offsetX, int offsetY);

    // Fills the center frame; the base puts a sample label in it.
    virtual void initContent(QWidget *centerFrame);

signals:
    void signal_popClose();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    NinePatchBackground background_;
    QFrame *centerFrame_ = nullptr;
    int popupWidth_ = 170;
    int popupHeight_ = 40;

private:
    bool closing_ = false;
};

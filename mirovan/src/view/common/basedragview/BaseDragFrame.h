#pragma once
// Base of the small floating tool dialogs of the classroom: a frameless, translucent top-level
// frame of fixed size with a nine-patch background, a content area the subclass fills, an
// invisible drag strip along its top edge (the frame stays inside an optional anchor widget while
// dragged) and an optional close button in the top-right corner.
#include "view/common/FrameBase.h"
#include "view/common/NinePatchBackground.h"

class BaseDragFrame : public FrameBase
{
    Q_OBJECT
public:
    explicit BaseDragFrame(QWidget *parent = nullptr);

    // Builds the frame once its size, anchor and close button are set.
    virtual void initFrame();
    // Shows the frame; the first show centres it on the anchor (or the main window's screen).
    virtual void showFrame();
    virtual void initContent(QWidget *content);
    // Called before the close button closes (and deletes) the frame.
    virtual void onCloseClicked();

    void setCloseButtonVisible(bool visible);
    // The widget the frame is centred on and kept inside while dragged; not owned.
    void setAnchorWidget(QWidget *anchor) { anchorWidget_ = anchor; }
    QWidget *anchorWidget() const { return anchorWidget_; }

public slots:
    void slot_onCloseBtnClicked(bool);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Built by initFrame; subclasses restyle them in initContent.
    QFrame *dragBar() const { return dragStrip_; }
    QFrame *closeBox() const { return closeHolder_; }

    // Set by subclasses before initFrame.
    QFrame *contentFrame_ = nullptr;
    QWidget *anchorWidget_ = nullptr; // not owned
    int frameWidth_ = 300;
    int frameHeight_ = 200;
    bool showCloseButton_ = false;
    NinePatchBackground background_;

private:
    // Moves the frame to the global point, kept inside the anchor when there is one.
    void moveInsideAnchor(QPoint target);

    QFrame *dragStrip_ = nullptr;
    QFrame *closeHolder_ = nullptr;
    bool pressed_ = false;
    QPoint pressPos_;
};

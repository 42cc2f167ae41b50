#pragma once
// The small-class chat: a floating, draggable chat window around one chat frame, and the bubble
// menu above the chat input's snapshot button with its two kinds of snapshot (hiding the chat
// window first, or keeping it).
#include "view/common/FrameBase.h"

#include <QPoint>

class CSnapshotButton;
class ImFrame;

class SmallClassChatView : public FrameBase
{
    Q_OBJECT
public:
    explicit SmallClassChatView(QWidget *parent = nullptr);
    ~SmallClassChatView() override;

    // The chat window constructed last, null when none; floating seats raise it above them.
    static SmallClassChatView *current();

    ImFrame *imFrame() const { return m_imFrame; }
    void resetImFrame();

signals:
    void signal_hide();

public slots:
    void slot_hideFrame();
    void slot_showSmallClassChatView(bool bshow);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ImFrame *m_imFrame = nullptr;
    bool m_dragging = false;
    QPoint m_pressPos;
};

class SmallclassChatPopView : public FrameBase
{
    Q_OBJECT
public:
    static constexpr int kSnapshotDelayMs = 200;

    explicit SmallclassChatPopView(QWidget *parent = nullptr);

    // The items; only with a current class.
    void setupUi();
    virtual void showAt(QWidget *anchor);
    void showPopup(bool show, CSnapshotButton *anchor);

    void mouseEnter() override;
    void mouseLeave() override;

public slots:
    void slot_showSmallClassChatPopView(bool bshow);
    void slot_labelclicked();
    void slotSnaplabelclicked();
    void slot_daleyTakeSnapshow();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};

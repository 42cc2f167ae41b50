#pragma once
// Base of the full-screen masks on which the user drags out a rectangle (the screenshot tool):
// dims everything outside the selection, draws its frame and eight round handles, keeps a size
// tip and a cursor-following hint, and sets the cursor for what a drag would do. Creating a
// selection, resizing it, the tool bar's buttons and the result belong to the subclass.
#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QRect>

class QLabel;
class QToolButton;
class SnapPopupView;

class MaskFrameBase : public QFrame
{
    Q_OBJECT
public:
    // What a left drag does.
    enum Mode { ModeToolBar = 0, ModeCreate = 1, ModeMove = 2, ModeEdge = 3, ModeCorner = 4 };

    explicit MaskFrameBase(QWidget *parent = nullptr);

    // Builds the mask; called once by the owner after construction.
    void initMask();
    // Shows the mask with a cross cursor, and the hint beside the cursor.
    void showMask();
    // Forgets the selection and hides the mask; the owner calls it once it took the result.
    void resetSelect();

    QPoint selectionStart() const { return start_; }
    QPoint selectionEnd() const { return end_; }
    int mode() const { return mode_; }
    int edge() const { return edge_; }
    int corner() const { return corner_; }
    SnapPopupView *hintPopup() const { return hintPopup_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Builds toolBar_; the base has none.
    virtual void initToolBar();
    // Places the tool bar below the selection's right end (above or inside when there is no room).
    virtual void updateToolBarGeometry();
    // Sets mode and cursor for a hover position; false when nothing matched.
    virtual bool checkCursorMode(const QPoint &point);
    // Applies the current drag to the selection; the base moves it (mode 2) only.
    virtual bool applyDrag();
    // Puts the capture frame on the selection, repaints and updates the size tip.
    virtual void updateCaptureArea();
    // After a right click or Escape abandoned the selection.
    virtual void cancelSelect();

    // For subclasses: the selection from two points (start the smaller x and y).
    void setSelection(const QPoint &a, const QPoint &b);
    static void orderPoints(QPoint &a, QPoint &b);
    // On or beyond an edge of the mask.
    bool isOnEdge(const QPoint &point) const;
    // Moves the selection by the drag, kept inside the mask.
    void moveSelection();
    // A button of the tool bar, 16 x 16, with the key's UI text as tool tip.
    QToolButton *createToolButton(const QString &objectName, const QString &toolTipKey);
    // The selection, corners inclusive.
    QRect selectionRect() const { return QRect(start_, end_); }

    static constexpr int kToolButtonSize = 16;
    static constexpr int kToolBarWidth = 120;
    static constexpr int kToolBarHeight = 40;
    static constexpr int kSizeTipWidth = 71;
    static constexpr int kSizeTipHeight = 27;
    static constexpr int kLineWidth = 2;
    static constexpr int kHandleSize = 10;

    QWidget *toolBar_ = nullptr; // child, from initToolBar()
    bool selecting_ = false;
    QPoint pressPoint_;
    QPoint currentPoint_;
    QPoint start_;
    QPoint end_;
    QPoint startAtPress_;
    QPoint endAtPress_;
    int mode_ = ModeCreate;
    int edge_ = 0;   // mode 3: 0 left, 1 top, 2 right, 3 bottom
    int corner_ = 0; // mode 4: 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right

private:
    void updateSizeTip();

    QFrame *captureArea_ = nullptr; // child
    QFrame *sizeTip_ = nullptr;     // child
    QLabel *sizeLabel_ = nullptr;   // child of the size tip
    bool ready_ = false;
    QPointer<SnapPopupView> hintPopup_; // child window
    // Handle number (0-3 corners, 4-7 edge middles) to its square, from the last paint.
    QMap<int, QRect> handleRects_;
};

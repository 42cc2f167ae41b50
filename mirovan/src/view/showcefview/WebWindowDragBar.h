#pragma once
// The title bar of the frameless web windows: refresh, minimise, maximise, restore and close in
// the workbench's look (images under ":/icon/images/kivraWorkbench/", pressed and hover states),
// styled by ":/qss/scripts/kivraworkbench.qss".
#include "view/common/GlobalDragBar.h"

class WebWindowDragBar : public GlobalDragBar
{
    Q_OBJECT
public:
    explicit WebWindowDragBar(QWidget *window);

    QToolButton *createCloseButton() override;
    QToolButton *createMinimizeButton() override;
    QToolButton *createMaximizeButton() override;
    QToolButton *createResetButton() override;
    QToolButton *createRefreshButton() override;

    QToolButton *closeButton() const { return closeButton_; }
    QToolButton *maximizeButton() const { return maximizeButton_; }
    QToolButton *resetButton() const { return resetButton_; }
    bool isMaximizedMark() const { return maximized_; }

protected:
    // The five buttons right-aligned after whatever the subclass put first, then 10 pixels.
    void addButtons(class QHBoxLayout *row);
    // Records the grab even while maximised (the move then stays off) and keeps the cursor.
    void mousePressEvent(QMouseEvent *event) override;

private:
    QToolButton *styledButton(const QString &objectName, const QString &toolTipKey, const QString &image);
};

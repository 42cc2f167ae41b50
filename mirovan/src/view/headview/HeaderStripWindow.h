#pragma once
// A transparent strip window lying over the top edge of a page that carries a title bar: it is
// painted white with alpha 1, so that it is all but invisible yet takes the mouse, and a press
// on it clicks the page below at the same point.
#include <QWidget>

class HeaderStripWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HeaderStripWindow(QWidget *parent);

public slots:
    // Followed for the owner's sake; nothing to do on a state change.
    void applicationStateChanged(Qt::ApplicationState state);

protected:
    // The press at (x, y) of the strip, which are the page's coordinates too.
    virtual void clickPage(int x, int y) = 0;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

#pragma once
// A frame that reports left-button double clicks (the base of the classroom header bars).
#include <QFrame>

class DoubleClickableFrame : public QFrame
{
    Q_OBJECT
public:
    explicit DoubleClickableFrame(QWidget *parent = nullptr);

signals:
    void signal_doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

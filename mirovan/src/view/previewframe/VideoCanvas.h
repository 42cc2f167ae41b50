#pragma once
// The native window a media player or camera preview draws a seat's video into. Qt never paints
// it (the SDK owns its pixels); it tells whether it was painted once and turns a left double
// click into its seat's double-click signal. Presses, moves and releases pass on to the seat.
#include <QFrame>

class PreviewFrame;

class VideoCanvas : public QFrame
{
    Q_OBJECT
public:
    VideoCanvas(PreviewFrame *owner, QWidget *parent);

    PreviewFrame *ownerFrame() const { return owner_; }
    // The seat goes away before its canvas is handed on; the canvas then emits nothing.
    void forgetFrame() { owner_ = nullptr; }

    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PreviewFrame *owner_;
};

#pragma once
// One seat of the seat strip. So far the part its main-window kind needs: the widget a stream
// renders into and the canvas kept for it.
#include <QFrame>

class VideoCanvas;

class PreviewFrame : public QFrame
{
    Q_OBJECT
public:
    PreviewFrame(QWidget *parent, bool flag);

    // The widget a stream renders into.
    virtual QWidget *renderCanvas() = 0;
    // A hook of the seat kinds; nothing by default.
    virtual void prepareCanvas() {}
    bool flag() const { return flag_; }

protected:
    VideoCanvas *canvas_ = nullptr; // a child of the frame when made

private:
    bool flag_;
};

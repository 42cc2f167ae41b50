#pragma once
// The widget a seat's video is drawn in; it belongs to one seat frame until told to forget it.
#include <QWidget>

class PreviewFrame;

class VideoCanvas : public QWidget
{
    Q_OBJECT
public:
    VideoCanvas(QWidget *parent, PreviewFrame *owner);

    PreviewFrame *ownerFrame() const { return owner_; }
    void forgetFrame() { owner_ = nullptr; }

private:
    PreviewFrame *owner_;
};

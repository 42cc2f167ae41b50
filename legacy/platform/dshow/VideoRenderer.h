#pragma once
// The video window of the default renderer: a child widget of the owner window that shows the
// latest picture scaled to its rectangle. Lives on the owner's thread; pictures reach it queued.
#include <QImage>
#include <QWidget>

namespace dshow {

class VideoWindowWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VideoWindowWidget(QWidget *parent);
    void showPicture(const QImage &picture);
    QImage picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

} // namespace dshow

#pragma once
// One page picture of the courseware preview strip: the picture 90 pixels high and the page
// number under it; the current page is framed in green.
#include <QPixmap>
#include <QWidget>

class CourseWareItemView : public QWidget
{
    Q_OBJECT
public:
    CourseWareItemView(int page, const QPixmap &picture, QWidget *strip);

    void setHighlighted(bool on);
    int page() const { return page_; }
    // The width of a row for a picture 90 pixels high; 0 for a picture without height.
    static int rowWidth(const QSize &picture);

private:
    void initUI();

    int page_;
    QPixmap picture_;
};

#pragma once
// The strip of page pictures of the H5 courseware in front: one picture per page from the
// document's pages information, the current page framed in green. A click turns the
// courseware to that page; page turns of the page bar move the frame.
#include <QFrame>
#include <QList>
#include <QPointer>

class CourseWareItemView;
class PagesControlBar;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class SlideAdapter;

class CourseWarePreviewFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CourseWarePreviewFrame(QWidget *parent = nullptr);

    void initUI();
    // The courseware whose pages are shown; the same one again only shows the strip.
    void setSlideAdapter(SlideAdapter *adapter);
    void reset();
    bool hasPreviews() const { return !itemViews_.isEmpty(); }
    void loadPreviews();
    void updateScrollButtonState();

    int currentPage() const { return currentPage_; }
    QListWidget *list() const { return list_; }
    QList<QPointer<CourseWareItemView>> itemViews() const { return itemViews_; }
    QPushButton *leftButton() const { return leftButton_; }
    QPushButton *rightButton() const { return rightButton_; }

    // The picture of a page's "thum" text: a data address whose bytes follow its first ",".
    static QPixmap pictureOf(const QString &thum);

signals:
    void signal_loaded();

public slots:
    void scroll(int) {}
    void setCurrentItem(QListWidgetItem *item);
    void pptadapterPageIndexChanged(QString containerID, int pageIndex, int stepIndex);
    void onIcourseReady(bool opened);
    void onScrollRight();
    void onScrollLeft();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *createScrollButton(const QString &normal, const QString &hover);
    void clearRows();
    void highlight(int row);
    int rowAt(int x) const;
    int rowOfPage(int page) const;
    int capacity() const;

    QFrame *contentFrame_ = nullptr;
    QListWidget *list_ = nullptr;
    QPushButton *leftButton_ = nullptr;
    QPushButton *rightButton_ = nullptr;
    QPointer<SlideAdapter> adapter_;
    QPointer<PagesControlBar> pageControlBar_;
    QList<QPointer<CourseWareItemView>> itemViews_;
    int currentPage_ = -1;
    int itemWidth_ = 120;
};

#pragma once
// One open document of the teacher's set: owns its item and its page bars, lays the document's
// view and bars into the board's host widgets when the document comes to the front, takes them
// out again when another takes its place, and keeps the document's thumbnail.
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <memory>

class DocItem;
class DocPageBars;
class SlideAdapter;
class QWidget;

class DocContainer : public QObject
{
    Q_OBJECT
public:
    // type: the kind asked for; H5 kinds (2, 5, 11, 12, 13, 14) make an H5 item and the
    // container's type becomes 5. Kinds 10 and 15 have no item. bars: where decks and H5 pages
    // get their page bars; without them they have none.
    DocContainer(const QString &docId, QWidget *container, QWidget *controlBarHost, QWidget *scrollBarHost,
                 const QString &docName, int type, const QString &data, DocPageBars *bars);
    ~DocContainer() override;

    DocItem *item() const { return item_.get(); }
    SlideAdapter *adapter() const;
    int type() const { return type_; }
    QString docId() const { return docId_; }
    QWidget *container() const { return container_; }
    // Null for the kinds without one.
    QWidget *pageControlBar() const;
    QWidget *scrollBar() const;
    QWidget *topControlBar() const { return topControlBar_.data(); }

    QPixmap thumbnail(bool first = true) const { return first ? thumbnail_ : secondThumbnail_; }
    void setThumbnail(const QPixmap &pixmap) { thumbnail_ = pixmap; }
    void setTopControlBarHost(QWidget *host) { topControlBarHost_ = host; }

    void attachToContainer();
    void detachToContainer();
    // Takes a new 160 x 90 picture of the visible document (icons for media) and saves it.
    void updateThumbnail();

public slots:
    void docSubtypeUpdate();

private:
    // The shown document with the whiteboard's strokes over it.
    QPixmap takePicture() const;
    static void putAlone(QWidget *host, QWidget *child);
    static void takeOut(QWidget *host, QWidget *child);

    std::unique_ptr<DocItem> item_;
    DocPageBars *bars_ = nullptr;
    // Laid into the board's hosts while in front, the bars may go with a host that closes
    // first: guarded, and deleted here only when still there.
    QPointer<QWidget> pageControlBar_;
    QPointer<QWidget> scrollBar_;
    QPointer<QWidget> topControlBar_;
    QString docId_;
    QPointer<QWidget> container_;
    QPointer<QWidget> controlBarHost_;
    QPointer<QWidget> topControlBarHost_;
    QPointer<QWidget> scrollBarHost_;
    QPixmap thumbnail_;
    QPixmap secondThumbnail_;
    int type_ = 0;
};

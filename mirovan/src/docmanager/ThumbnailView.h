#pragma once
// One row of the document navigation list: the document's picture, "number.name", its kind
// icon and, on hover, a close button (never on the first row). Audio and video rows show their
// playing picture while the player plays.
#include <QWidget>

class DocContainer;
class POpDocNavList;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

class ThumbnailView : public QWidget
{
    Q_OBJECT
public:
    ThumbnailView(DocContainer *container, int index, POpDocNavList *navList, bool isCurrent);

    // The kind icon of a document: by its type and, for decks and H5 pages, its sync type.
    static QString kindIcon(int docType, int syncType, bool english);

    QLabel *picture() const { return img_; }
    QLabel *nameLabel() const { return fileName_; }
    QPushButton *typeButton() const { return type_; }
    QPushButton *closeButton() const { return close_; }

public slots:
    void onCloseBtnClick();
    void onDocFileNameChanged(QString title);
    void onAVPlayStateChanged(int playState, int position);
    void showBorder(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setupUi();
    void fill();
    void showName(const QString &text);
    void showPicture(bool first);

    DocContainer *container_;
    QListWidget *list_;
    int index_;
    QFrame *child_ = nullptr;
    QLabel *img_ = nullptr;
    QLabel *fileName_ = nullptr;
    QLabel *line_ = nullptr;
    QPushButton *type_ = nullptr;
    QPushButton *close_ = nullptr;
};

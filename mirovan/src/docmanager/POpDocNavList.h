#pragma once
// The teacher's courseware manager: a column of thumbnails of the open documents in the
// document manager's order, with a button that adds a whiteboard page. A click brings a
// document to the front, a row's close button closes it; the list acts only through the
// manager. The floating tool bar's side panel holds it. The base builds the widgets and handles
// the rows; VerticalDocNavListFrame is the list the manager makes.
#include <QFrame>
#include <QPointer>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QVBoxLayout;

class POpDocNavList : public QFrame
{
    Q_OBJECT
public:
    explicit POpDocNavList(QWidget *parent = nullptr);

    virtual void initUI();
    virtual void hide();
    virtual void adjustGeometry() {}
    virtual void applyStyle() {}
    virtual QListWidgetItem *addItemWidget(QWidget *widget);

    // Rebuilds the rows from the manager's documents; empty while none is in front.
    void refresh();
    QListWidget *rows() const { return list_; }
    int currentRow() const { return currentRow_; }
    // The manager's document at a row opens: H5 pages with their title.
    static void openRow(int row);
    // A strip of picture rows: translucent, no scroll bars, 5 pixels apart, left to right,
    // following the mouse, never taking the focus.
    static void setupRows(QListWidget *list);

signals:
    void sig_showORHidden();
    void signal_hide();
    // The list hid itself while a document opened (not when its holder hides it). Declared on
    // the base: the manager hands the list out as a POpDocNavList, and its holder connects here.
    void signal_didHide();

public slots:
    void scroll(int steps);
    void setCurrentItem(QListWidgetItem *item);
    void itemEntered(QListWidgetItem *item);
    void slot_onNewWhiteBoardClicked();
    virtual void sl_showORHidden() {}

protected:
    void hideEvent(QHideEvent *event) override;

    QVBoxLayout *layout_ = nullptr;
    QListWidget *list_ = nullptr;
    QFrame *centerFrame_ = nullptr;
    QPushButton *previousBtn_ = nullptr;
    QPushButton *nextBtn_ = nullptr;
    int currentRow_ = -1;
    QPointer<QWidget> parentWidget_;
};

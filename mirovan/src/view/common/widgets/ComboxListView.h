#pragma once
// One row of a CustomCombobox list: a label and the hidden identifier of its entry; a completed
// left click chooses the row.
#include <QWidget>

class QLabel;

class ComboxListView : public QWidget
{
    Q_OBJECT
public:
    ComboxListView(QWidget *parent, int index);

    void setItemId(const QString &id);
    QString itemId() const { return itemId_; }
    int index() const { return index_; }

signals:
    void choseThisItem(int index, const QString &deviceid);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *label_; // child
    int index_;
    QString itemId_;
    bool pressed_ = false;
};

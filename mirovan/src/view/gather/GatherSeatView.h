#pragma once
// A placeholder seat of the gather view: a dark tile with the seat picture in its middle and the
// user's name at its bottom left; a user's floating seat window is laid over it.
#include <QFrame>

class QLabel;

class GatherSeatView : public QFrame
{
    Q_OBJECT
public:
    explicit GatherSeatView(QWidget *parent = nullptr);

    void setupUi(int width, int height, int iconSize);
    // An empty name hides the label; a long one is elided at the right.
    void setName(const QString &name);
    QString name() const { return name_; }
    QLabel *nameLabel() const { return nameLabel_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeName();

    QLabel *nameLabel_ = nullptr;
    QString name_;
};

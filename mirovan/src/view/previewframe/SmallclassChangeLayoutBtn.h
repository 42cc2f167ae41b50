#pragma once
// The tool bar's switch between the six and the sixteen seat layout of a small class; it shows
// the label of the layout a click switches to.
#include <QWidget>

class QPushButton;

class SmallclassChangeLayoutBtn : public QWidget
{
    Q_OBJECT
public:
    explicit SmallclassChangeLayoutBtn(QWidget *parent);

    void initButton(int width, int height, bool underline);
    void setLayoutText(bool sixSeats);
    // Visibility stays QWidget's own: the seat container alone decides when the button shows.
    QPushButton *button() const { return button_; }

signals:
    void signal_pageClick();

public slots:
    void onPageBtnClick() { emit signal_pageClick(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // No picture field: the button shows only its text label.
    QPushButton *button_ = nullptr;
    QString sixSeatText_;
    QString sixteenSeatText_;
};

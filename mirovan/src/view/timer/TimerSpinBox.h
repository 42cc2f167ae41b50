#pragma once
// One digit of the timer: the digit on its background with an up and a down arrow that wrap
// around the digit's range.
#include <QWidget>

class QLabel;
class QToolButton;

class TimerSpinBox : public QWidget
{
    Q_OBJECT
public:
    explicit TimerSpinBox(QWidget *parent = nullptr);

    // Taken only when 0 <= minimum <= maximum <= 9.
    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // Ignored outside the range or before initUi.
    void setValue(int value);
    int value() const;
    void setArrowsVisible(bool visible);
    bool arrowsVisible() const;
    void setDigitColor(int r, int g, int b, int a);
    QString digitStyle() const;
    void initUi();

public slots:
    void onUpButtonClicked(bool);
    void onDownButtonClicked(bool);

private:
    QLabel *label_ = nullptr;
    QToolButton *up_ = nullptr;
    QToolButton *down_ = nullptr;
    int minimum_ = 0;
    int maximum_ = 9;
};

#pragma once
// The small laser-pen picture that marks a pointed-at spot: where the local mouse is in laser mode,
// and at the last point of every laser stroke a page draws. Transparent to the mouse.
#include <QPixmap>
#include <QWidget>

class LaserWidget : public QWidget
{
public:
    static constexpr int Side = 31;

    explicit LaserWidget(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};

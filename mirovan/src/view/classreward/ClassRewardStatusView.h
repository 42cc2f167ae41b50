#pragma once
// A small badge with a reward count on the nine-patch picture ":/icon/images/icon_reward_count.png".
#include "view/common/NinePatchBackground.h"

#include <QWidget>

class ClassRewardStatusView : public QWidget
{
    Q_OBJECT
public:
    explicit ClassRewardStatusView(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // A changed count repaints; the same count does nothing.
    void setCount(int count);
    int count() const { return count_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NinePatchBackground background_;
    int count_ = 0;
};

#pragma once
// The teacher's pop view for rewarding the whole class with 1 to 5 stars: five round count
// buttons on a dark rounded panel. It hides itself 300 ms after losing activation or after a
// count click; the floating tool bar creates it once, calls initUI and toggles it.
#include <QFrame>

class RewardPopViewRight : public QFrame
{
    Q_OBJECT
public:
    explicit RewardPopViewRight(QWidget *parent);

    void initUI();
    bool isShown() const { return shown_; }
    void hideLater();
    // Rewards every other user present in the room through the class's reward controller.
    void AwardClass(int count);

signals:
    void signal_closed();

private slots:
    void rewardAll();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    bool shown_ = false;
    int guardTimerId_ = 0;
};

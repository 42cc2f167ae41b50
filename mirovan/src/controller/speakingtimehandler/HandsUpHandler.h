#pragma once
// Turns the presses and releases of a hands-up button into the current user's hand-up state
// (which tells the class) and signal_handsUp for the button's view. With a hold time a press
// raises the hand for that long; without one the hand is up while the button is held.
#include <QObject>

class HandsUpHandler : public QObject
{
    Q_OBJECT
public:
    explicit HandsUpHandler(int holdMs, QObject *parent = nullptr);
    ~HandsUpHandler() override;

    void press();
    // Nothing while the hold time runs.
    void release();
    void setHandsUp(bool up);
    // Whether the hand is held up through this handler (pressed or set).
    bool isRaised() const { return m_pressed; }
    // Lowers the hand without a signal.
    void reset();

public slots:
    void onPressed();

signals:
    void signal_handsUp(bool up);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void setCurrentHandUp(bool up);
    void stopTimer();

    bool m_pressed = false;
    int m_holdMs;
    int m_timerId = 0;
};

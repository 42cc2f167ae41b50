#pragma once
// The ">>" button on the teacher's seat strip of a large group class: moves the stage to the next
// group, then stays locked for 10 s, counting down once a second. Shown while there is more than
// one group (GroupManager::signal_updateNextGroupVisible).
#include <QWidget>

class QPushButton;
class QTimer;

class LargeGroupClassNextGroupButton : public QWidget
{
    Q_OBJECT
public:
    explicit LargeGroupClassNextGroupButton(QWidget *parent = nullptr);

    // One tick of the countdown, 1000 ms; tests shorten it.
    void setTickMs(int milliseconds) { tickMs = milliseconds; }

public slots:
    void onButtonClicked();
    void onUpdateVisible(bool visible);
    void onTimer();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshText();

    QPushButton *button = nullptr;
    QTimer *timer = nullptr;
    int countdown = 0;
    int tickMs = 1000;
};

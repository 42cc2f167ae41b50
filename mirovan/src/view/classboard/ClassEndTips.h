#pragma once
// Reminds the class that its scheduled end has come: one toast when the end time arrives. A hidden
// child of the board's content frame; the board hands it the end time and stops it when the class
// ends, the board leaves or resets.
#include <QDateTime>
#include <QWidget>

class ClassEndTips : public QWidget
{
    Q_OBJECT
public:
    explicit ClassEndTips(QWidget *parent = nullptr);

    // Replaces any countdown; an end time that is not in the future starts none.
    void setClassEndTime(const QDateTime &end);
    void stopClasstimer();
    bool isCounting() const { return classEndTimerId_ != 0; }

    // The longest single countdown; a later end is reached in several.
    static constexpr qint64 kLongestTimerMs = 0x7fffffff;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void arm();

    int classEndTimerId_ = 0;
    QDateTime end_;
};

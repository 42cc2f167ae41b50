#pragma once
// The replay-line chooser under the header bar's line button: one checkable button per replay
// address of "vodUrls", the current one checked. Choosing another line remembers it and asks
// the replay to switch; the chooser closes when it loses activation.
#include <QDialog>

class playbackChangeChannelPopupView : public QDialog
{
    Q_OBJECT
public:
    playbackChangeChannelPopupView(QWidget *parent, int lineCount, int currentIndex);

    void setupUI();
    void showBelow(const QWidget *anchor);
    int currentIndex() const { return currentIndex_; }

protected:
    bool event(QEvent *event) override;

private:
    void chooseLine(int index);

    int lineCount_;
    int currentIndex_;
};

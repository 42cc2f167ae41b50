#pragma once
// The replay-channel chooser under the action frame's channel button: one button per entry of
// the setting "vodUrls", the current one highlighted. Choosing another channel announces it
// through NotificationCenter::signal_vodUrlChanged (after the chooser has closed) and reports
// the switch; the chooser closes when it loses activation and deletes itself when closed.
#include <QDialog>

class playbackChangeChannelPopupView : public QDialog
{
    Q_OBJECT
public:
    playbackChangeChannelPopupView(QWidget *parent, int count, int current);

    void setupUI();
    // Centred under the anchor, one pixel below it.
    void showAt(QWidget *anchor);
    void highlightChannel(int index);
    int currentIndex() const { return currentIndex_; }

public slots:
    void channelChanged();

protected:
    bool event(QEvent *event) override;

private:
    int count_;
    int currentIndex_;
    int previousIndex_;
};

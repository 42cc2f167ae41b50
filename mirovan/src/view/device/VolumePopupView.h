#pragma once
// The speaker-volume popup of the header bar: one vertical slider from 0 to 100 under its
// button. It closes when it loses activation and announces every hide.
#include <QFrame>

class QSlider;

class VolumePopupView : public QFrame
{
    Q_OBJECT
public:
    explicit VolumePopupView(QWidget *parent = nullptr);

    // Builds the slider; called once before the popup is shown.
    virtual void initialize();
    // Sets the slider without announcing a change.
    void setVolume(int volume);
    int volume() const;
    // Centres the popup under the anchor and shows it.
    void showAt(const QWidget *anchor);
    QSlider *slider() const { return slider_; }

signals:
    void signal_volumeChanged(int volume);
    void signal_hide();

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    QSlider *slider_ = nullptr;
};

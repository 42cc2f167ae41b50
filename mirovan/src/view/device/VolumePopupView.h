#pragma once
// The base of the small frameless volume popup (0 to 100) that opens next to an anchor button,
// reads the system volume when it opens, reports slider moves and closes itself, deleting
// itself, when it loses activation. Every hide is announced.
#include <QDialog>

class QSlider;

class VolumePopupView : public QDialog
{
    Q_OBJECT
public:
    explicit VolumePopupView(QWidget *parent = nullptr);

    // Sets the slider without announcing a change.
    void setVolume(int value);
    int volume() const;
    QSlider *slider() const { return m_slider; }

public slots:
    virtual void initUi();
    virtual void showAt(QWidget *anchor);

signals:
    void signal_volumeChanged(int volume);
    void signal_hide();

protected slots:
    void valueChanged(int value);

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    QSlider *m_slider = nullptr;
};

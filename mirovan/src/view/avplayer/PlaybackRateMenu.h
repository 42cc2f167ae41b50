#pragma once
// The playback-rate menu of the audio player bar: four rates ("2.0", "1.5", "1.25", "1.0") in a
// rounded box with an arrow pointing at the rate button (above the box here; below it in the
// replayer's menu). A choice becomes the current rate and closes the menu.
#include <QWidget>

class PlaybackRateMenu : public QWidget
{
    Q_OBJECT
public:
    explicit PlaybackRateMenu(QWidget *parent);
    QString currentRate() const { return currentRate_; }

signals:
    void signal_playbackRateChanged();

protected:
    enum ArrowSide { ArrowAbove, ArrowBelow };
    PlaybackRateMenu(QWidget *parent, ArrowSide side);
    void paintEvent(QPaintEvent *event) override;

private slots:
    void slot_playbackRateChanged();

private:
    void createRateButton(const QString &rate);

    ArrowSide side_;
    int arrowSize_ = 8;
    QString currentRate_ = QStringLiteral("1.0");
};

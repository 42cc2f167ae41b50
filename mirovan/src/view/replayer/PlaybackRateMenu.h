#pragma once
// The replayer's playback-rate menu: four rates in a rounded box with an arrow pointing down at
// the rate button. A choice becomes the current rate and closes the menu.
#include <QWidget>

namespace ReplayerSpace {

class PlaybackRateMenu : public QWidget
{
    Q_OBJECT
public:
    explicit PlaybackRateMenu(QWidget *parent);
    QString currentRate() const { return currentRate_; }

signals:
    void signal_playbackRateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void slot_playbackRateChanged();

private:
    void createRateButton(const QString &rate);

    int arrowSize_ = 8;
    QString currentRate_ = QStringLiteral("1.0");
};

} // namespace ReplayerSpace

#pragma once
// The player bar of an audio document: the media name, engine-change and close (or refresh)
// buttons, a play button, a progress slider with a hover time tip, the times and, for the
// controlling participant, a playback-rate button with its menu. The rate reaches the other
// participants with the next state report.
#include "view/avplayer/AVPlayerBaseView.h"

class PlaybackRateMenu;

class AudioPlayerView : public AVPlayerBaseView
{
    Q_OBJECT
public:
    AudioPlayerView(QWidget *parent, bool controllable);
    ~AudioPlayerView() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void setupUi() override;
    void notifyGeometryChanged() override;
    PlaybackRateMenu *rateMenu() const { return rateMenu_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showHint(QString hintKey, bool canRetry = false) override;
    void updatePlayButton() override;
    QWidget *createHintFrame(QWidget *parent) override;

protected slots:
    void loaded() override;
    void onRetry() override;
    void adjustNormalSize() override;
    void slot_showPlaybackRateMenu();
    void slot_changePlaybackRate();

private:
    bool withEngineChange() const;
    int sliderSeconds(int x) const;
    void placeRateMenu();

    QPushButton *rateButton_ = nullptr;
    PlaybackRateMenu *rateMenu_ = nullptr;
};

#pragma once
// The teacher's music control in the gather view: the round play and pause button, the current
// song's name opening the list of songs, and the list. It drives the gather music player; the
// gather view sets the scale, hands it the songs and the player, then calls setupUI.
#include "view/gather/GatherCloudParam.h"

#include <QFrame>
#include <QPointer>

class GatherMusicPlayer;
class IconPushButton;
class MusicPlayButtonView;
class QVBoxLayout;
class SongLineView;

class GatherMusicPlayView : public QFrame
{
    Q_OBJECT
public:
    explicit GatherMusicPlayView(QWidget *parent = nullptr);

    // Before setupUI: every size follows it.
    void setScale(float scale) { scale_ = scale; }
    void setSongs(const QVector<GatherMusicItem> &songs, QPointer<GatherMusicPlayer> player);
    void setupUI();
    void clearPlayer();

    int dropFrameHeight() const { return dropFrameHeight_; }
    int currentIndex() const { return currentIndex_; }
    QString currentSongName() const;
    MusicPlayButtonView *playButton() const { return playButton_; }
    QList<SongLineView *> songLines() const { return songLines_; }

private slots:
    void slot_playStateChanged(bool play);
    void slot_clickDropDown(bool);
    void slot_songChanged(int index);

private:
    void buildDropFrame();
    void showCurrentIndicator();

    float scale_ = 1.0f;
    int viewWidth_ = 201;
    int rowHeight_ = 48;
    int songRowHeight_ = 32;
    int radius_ = 25;
    int iconSize_ = 12;
    int dropFrameHeight_ = 164;
    bool dropDownOpen_ = false;
    QVector<GatherMusicItem> songs_;
    int currentIndex_ = 0;
    QVBoxLayout *layout_ = nullptr;
    IconPushButton *songButton_ = nullptr;
    QFrame *dropFrame_ = nullptr;
    MusicPlayButtonView *playButton_ = nullptr;
    QList<SongLineView *> songLines_;
    QPointer<GatherMusicPlayer> player_;
    bool playing_ = false;
};

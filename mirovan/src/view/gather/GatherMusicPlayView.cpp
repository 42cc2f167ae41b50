/*
 * Builds the teacher's music strip and turns its clicks into calls on the music player. Scale,
 * songs and player have to be set before setupUI, which reads the scale and songs to size the
 * widgets, name the song button and fill the list. A pick in the list arrives in slot_songChanged,
 * a change of the round button in slot_playStateChanged. Both update the state kept here, redraw
 * the indicators through showCurrentIndicator and pass the request to the player if there still is
 * one.
 */
#include "view/gather/GatherMusicPlayView.h"

#include "report/ReportFunctions.h"
#include "utils/utility/Utility.h"
#include "view/common/widgets/IconPushButton.h"
#include "view/gather/GatherMusicPlayer.h"
#include "view/gather/MusicPlayButtonView.h"
#include "view/gather/SongLineView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

GatherMusicPlayView::GatherMusicPlayView(QWidget *parent) : QFrame(parent) { }

// Only stores the two values. The button text and the list lines are made from songs_ in setupUI,
// so songs set afterwards would not appear.
void GatherMusicPlayView::setSongs(const QVector<GatherMusicItem> &songs, QPointer<GatherMusicPlayer> player)
{
    songs_ = songs;
    player_ = std::move(player);
}

// The range check covers an empty list, where the starting index 0 names no song and the result is
// an empty string.
QString GatherMusicPlayView::currentSongName() const
{
    return currentIndex_ >= 0 && currentIndex_ < songs_.size() ? songs_.at(currentIndex_).name : QString();
}

void GatherMusicPlayView::setupUI()
{
    // The sizes follow the scale the gather view set, not the one at construction: taken at
    // construction they would always be 1.0 and the control alone would not scale with the board.
    viewWidth_ = int(201 * scale_);
    // The casts drop the fraction: at scale 1.5 the row is 72 high, the radius 37 (from 37.5) and
    // the view 301 wide (from 301.5).
    rowHeight_ = int(48 * scale_);
    songRowHeight_ = int(32 * scale_);
    radius_ = int(25 * scale_);
    iconSize_ = int(12 * scale_);
    setObjectName(QStringLiteral("musicPlayButtonView"));
    // Closed size: the top row alone, 203 by 50 at scale 1. slot_clickDropDown returns to this
    // height when the list closes.
    setFixedSize(viewWidth_ + 2, rowHeight_ + 2);
    setStyleSheet(QStringLiteral("#musicPlayButtonView {border-radius: %1px;background-color:#202428;}").arg(radius_));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("fixFrame"));
    top->setStyleSheet(QStringLiteral("#fixFrame{background-color:transparent;}"));
    top->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    top->setFixedHeight(rowHeight_ + 2);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(int(3 * scale_));
    playButton_ = new MusicPlayButtonView(top);
    playButton_->setupUI();
    connect(playButton_, &MusicPlayButtonView::signal_gather_playStateChanged, this,
            &GatherMusicPlayView::slot_playStateChanged);
    row->addWidget(playButton_, 0, Qt::AlignVCenter);
    row->addSpacing(int(6 * scale_));
    songButton_ = new IconPushButton(top);
    songButton_->setObjectName(QStringLiteral("mTopPlaySongBtn"));
    songButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    songButton_->setFixedHeight(songRowHeight_);
    songButton_->setStyleSheet(QStringLiteral("#mTopPlaySongBtn {background-color:transparent;color:#FFFFFF;}"));
    songButton_->setIcons(QStringLiteral(":/icon/images/gathermode/drop_down.png"),
                          QStringLiteral(":/icon/images/gathermode/drop_down_hover.png"));
    songButton_->setIconSize(iconSize_, iconSize_);
    // The first song is shown because currentIndex_ starts at 0; the two have to agree.
    songButton_->setButtonText(songs_.isEmpty() ? QStringLiteral("forget set song") : songs_.first().name, 14);
    songButton_->setIconAfterText();
    songButton_->setup();
    connect(songButton_, &IconPushButton::clicked, this, &GatherMusicPlayView::slot_clickDropDown);
    row->addWidget(songButton_);
    row->addSpacing(int(25 * scale_));
    layout_->addWidget(top);

    buildDropFrame();
    layout_->addWidget(dropFrame_);
    dropFrame_->hide();
}

void GatherMusicPlayView::buildDropFrame()
{
    const int gap = int(7 * scale_);
    // Three songs at scale 1 give 3 * 32 + 25 + 2 * 7 = 135. slot_clickDropDown adds this height
    // to the row when the list opens.
    dropFrameHeight_ = songs_.size() * songRowHeight_ + int(25 * scale_) + 2 * gap;
    dropFrame_ = new QFrame(this);
    dropFrame_->setObjectName(QStringLiteral("dropFrame"));
    dropFrame_->setFixedSize(viewWidth_, dropFrameHeight_);
    dropFrame_->setStyleSheet(QStringLiteral("#dropFrame {background-color:transparent;}"));
    auto *layout = new QVBoxLayout(dropFrame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(gap);
    auto *line = new QLabel(dropFrame_);
    line->setObjectName(QStringLiteral("splitLineLabel"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral(
        "#splitLineLabel{background-color:rgba(98, 109, 123, 20%);margin-left:10px;margin-right:10px}"));
    layout->addWidget(line);
    layout->addSpacing(gap);
    for (const GatherMusicItem &song : qAsConst(songs_)) {
        auto *songLine = new SongLineView(dropFrame_);
        songLine->setScale(scale_);
        songLine->setRowHeight(songRowHeight_);
        songLine->setSong(song);
        songLine->setupUI();
        // Compares the song's own index, while showCurrentIndicator and slot_songChanged use the
        // index as a place in the list. Each item's index therefore has to equal its position, as
        // in 0, 1, 2.
        songLine->setIndicatorVisible(song.index == currentIndex_);
        connect(songLine, &SongLineView::signal_songSelect, this, &GatherMusicPlayView::slot_songChanged);
        layout->addWidget(songLine);
        songLines_.append(songLine);
    }
    layout->addSpacing(int(25 * scale_));
}

// Toggles the list, whatever the argument. With three songs at scale 1 the control grows from 50
// to 48 + 135 = 183.
void GatherMusicPlayView::slot_clickDropDown(bool)
{
    if (!layout_ || !songButton_ || !dropFrame_)
        return;
    dropDownOpen_ = !dropDownOpen_;
    setFixedHeight(dropDownOpen_ ? rowHeight_ + dropFrameHeight_ : rowHeight_ + 2);
    dropFrame_->setVisible(dropDownOpen_);
    update();
}

// Clears all lines before marking one, so the earlier song's mark goes without having to be
// remembered.
void GatherMusicPlayView::showCurrentIndicator()
{
    for (SongLineView *line : qAsConst(songLines_)) {
        line->setIndicatorVisible(false);
        line->setIndicatorPlaying(false);
    }
    if (currentIndex_ >= 0 && currentIndex_ < songLines_.size()) {
        songLines_.at(currentIndex_)->setIndicatorVisible(true);
        songLines_.at(currentIndex_)->setIndicatorPlaying(playing_);
    }
}

// Closes an open list first, so picking the song that is already current still closes it, but
// neither reopens nor announces the song.
void GatherMusicPlayView::slot_songChanged(int index)
{
    if (dropDownOpen_)
        slot_clickDropDown(false);
    // An index outside the list leaves the current song in place, so later reports still name it.
    if (index == currentIndex_ || index < 0 || index >= songs_.size())
        return;
    currentIndex_ = index;
    songButton_->setLabelText(songs_.at(index).name);
    showCurrentIndicator();
    // The player opens the song under its own pause flag, so a pick made while paused loads the
    // song without starting it.
    if (player_)
        player_->play(songs_.at(index).url);
}

// The button speaks of playing and the player of pausing, hence the negation. The state is stored
// before the indicators are redrawn, since they read playing_.
void GatherMusicPlayView::slot_playStateChanged(bool play)
{
    if (player_)
        player_->pausePlay(!play);
    playing_ = play;
    showCurrentIndicator();
    const QString action = play ? QStringLiteral("play") : QStringLiteral("pause");
    const QString name = currentSongName();
    // The name is percent-encoded in the field list but stays plain in the joined text, for
    // example "play_song first".
    reportUserOpt(QStringLiteral("common"), QStringLiteral("67"), QStringLiteral("AggregationMode_Click_PlayMusic"),
                  {{QStringLiteral("action"), action}, {QStringLiteral("name"), percentEncodeText(name)}},
                  action + QLatin1Char('_') + name, 0);
}

// After this the control still reacts to clicks and reports them, but no longer drives the player.
void GatherMusicPlayView::clearPlayer()
{
    player_ = nullptr;
}

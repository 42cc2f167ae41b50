/*
 * Lays out one row from left to right: a gap, the indicator's place, a gap and the song's name as
 * a flat button. setupUI() reads the scale, the row height and the song once, so their setters
 * belong before it. A click on the name reports the index of the stored song.
 */
#include "view/gather/SongLineView.h"

#include "view/common/widgets/GifLabel.h"

#include <QHBoxLayout>
#include <QPushButton>

SongLineView::SongLineView(QWidget *parent) : QFrame(parent) { }

SongLineView::~SongLineView() = default;

void SongLineView::setSong(const GatherMusicItem &song)
{
    if (!song_)
        song_ = std::make_unique<GatherMusicItem>();
    *song_ = song;
}

void SongLineView::setupUI()
{
    setObjectName(QStringLiteral("songLineView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(rowHeight_);
    setStyleSheet(QStringLiteral("#songLineView {background-color:transparent;}"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(int(20 * scale_));
    const int side = int(16 * scale_);
    // A layout gives no room to a hidden widget, so the indicator sits in a holder of fixed size
    // and the name does not shift when it appears. At a scale of 0.75 the gaps are 15 pixels and
    // the holder is 12.
    auto *holder = new QFrame(this);
    holder->setFixedSize(side, side);
    indicator_ = new GifLabel(holder);
    indicator_->setFixedSize(side, side);
    indicator_->setGifPath(QStringLiteral(":/icon/images/gathermode/play_volume.gif"));
    indicator_->hide();
    layout->addWidget(holder, 0, Qt::AlignVCenter);
    layout->addSpacing(int(20 * scale_));
    auto *name = new QPushButton(song_ && !song_->name.isEmpty() ? song_->name : QStringLiteral("no song set"), this);
    name->setObjectName(QStringLiteral("pSongName"));
    name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    name->setStyleSheet(QStringLiteral(
        "#pSongName {background-color:transparent;color:#BEC9D0;font:14px;text-align:left;}"
        "#pSongName:hover{background-color:transparent;color:#FFFFFF;font:14px;text-align:left;}"));
    connect(name, &QPushButton::clicked, this, &SongLineView::slot_songBtnClick);
    layout->addWidget(name);
    layout->addSpacing(int(20 * scale_));
}

void SongLineView::setIndicatorVisible(bool visible)
{
    if (indicator_)
        indicator_->setVisible(visible);
}

void SongLineView::setIndicatorPlaying(bool playing)
{
    if (indicator_)
        indicator_->setPlaying(playing);
}

void SongLineView::slot_songBtnClick(bool)
{
    // Without a song the row reports index 0.
    emit signal_songSelect(song_ ? song_->index : 0);
}

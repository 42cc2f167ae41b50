#pragma once
// The replayer's playback-rate menu: the player bar's menu with its arrow below the box,
// standing on the control bar under the rate button.
#include "view/avplayer/PlaybackRateMenu.h"

namespace ReplayerSpace {

class PlaybackRateMenu : public ::PlaybackRateMenu
{
    Q_OBJECT
public:
    explicit PlaybackRateMenu(QWidget *parent)
        : ::PlaybackRateMenu(parent, ArrowBelow)
    {
    }
};

} // namespace ReplayerSpace

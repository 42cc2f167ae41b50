#pragma once
// The document manager's players: audio, video and AI video player views, each behind the
// manager's DocPlayerView, placed in the main window or its host area and closing the client
// on Alt+F4 as the window does. Holds no state; main thread only.
#include "docmanager/media/DocPlayerFactory.h"

class AVPlayerFactory : public DocPlayerFactory
{
public:
    // The one the boards hand down: it outlives every document.
    static AVPlayerFactory *shared();

    DocPlayerView *createPlayer(int docType, bool controllable, Place place) override;
    QWidget *window() const override;
};

#pragma once
// A seat's player that pulls nothing: the seat benchmarks measure the seats, not a media engine.
#include "adapter/captureadapter/PlayerAdapter.h"

namespace qorbench {

class QuietPlayer : public PlayerAdapter
{
public:
    void setStream(const QString &, int) override {}
    void setVideoFrame(QFrame *) override {}
    void play() override {}
    void stop() override {}
    void pause(bool) override {}
    bool isPlaying() override { return true; }
    bool isPaused() override { return false; }
    int getExtraStatus() override { return 0; }
    void updateRenderWindow() override {}
};

} // namespace qorbench

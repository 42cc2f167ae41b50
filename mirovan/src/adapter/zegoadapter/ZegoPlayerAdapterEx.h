#pragma once
// A ZEGO player for classes with many seats: it holds no SDK player index while idle and
// borrows a pooled ZegoPlayerAdapter from the context only while it plays. Its settings stay
// stored and go to each borrowed adapter. Belongs to the code that asked for it.
#include "adapter/captureadapter/PlayerAdapter.h"

#include <QPointer>

#include <memory>

class ZegoPlayerAdapter;
class ZegoStreamContext;

class ZegoPlayerAdapterEx : public PlayerAdapter
{
    Q_OBJECT
public:
    explicit ZegoPlayerAdapterEx(ZegoStreamContext *context);
    ~ZegoPlayerAdapterEx() override;

    void setStream(const QString &streamId, int streamType) override;
    void setVideoFrame(QFrame *frame) override;
    void play() override;
    void stop() override;
    void pause(bool pause) override;
    bool isPlaying() override;
    bool isPaused() override { return !isPlaying(); }
    int getExtraStatus() override { return 0; }
    void updateRenderWindow() override {}
    void controlPlay(int streamType) override;
    void setFillMode(int mode) override;

    ZegoPlayerAdapter *inner() const { return m_inner.get(); }

private:
    QPointer<ZegoStreamContext> m_context;
    std::unique_ptr<ZegoPlayerAdapter> m_inner;
    int m_fillMode = 0;
};

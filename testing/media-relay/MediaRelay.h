#pragma once
// The loopback media relay for tests and the demo: carries published streams between the
// processes of the stand-in media engine on 127.0.0.1 with a port picked at run time. Every
// engine announces its streams ("PUB"), subscribes to the streams it plays ("SUB") and sends
// frames ("FRAME ... <bytes>" followed by the I420 bytes) and side data ("SIDE <key> <bytes>"
// followed by the bytes) and sound ("AUDIO <key> <rate> <channels> <bytes>" followed by 16-bit
// PCM); the relay forwards frames, side data, sound and
// withdrawals ("UNPUB", also sent for a publisher that disconnects) to the subscribers of the
// stream. It runs on a thread of its own.
#include <QtGlobal>

#include <memory>

namespace qortest {

class MediaRelayCore;

class MediaRelay
{
public:
    MediaRelay();
    ~MediaRelay();
    MediaRelay(const MediaRelay &) = delete;
    MediaRelay &operator=(const MediaRelay &) = delete;

    // Listens on 127.0.0.1; `port` 0 picks a free one.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    // Frames forwarded so far.
    int forwardedFrames() const;

private:
    std::unique_ptr<MediaRelayCore> m_core;
    quint16 m_port = 0;
};

} // namespace qortest

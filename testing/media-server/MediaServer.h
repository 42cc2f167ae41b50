#pragma once
// A media file server for the player tests on 127.0.0.1 with a port picked at run time. Clips
// are served with byte ranges (206); per clip a test can make the answer stall after some bytes
// until released, close early, fail with a status (404, 502) or delay its first byte. Each
// connection is served on a thread of its own, so a stalled answer blocks nobody else.
// The clips are made at test time with ffmpeg from lavfi sources.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mediatest {

struct ClipBehaviour
{
    int status = 200;             // another status answers with an empty body
    qint64 stallAfterBytes = -1;  // body bytes sent before the answer waits for release()
    qint64 closeAfterBytes = -1;  // body bytes sent before the connection closes
    int firstByteDelayMs = 0;     // wait before the head goes out
};

class MediaServer
{
public:
    MediaServer();
    ~MediaServer();
    MediaServer(const MediaServer &) = delete;
    MediaServer &operator=(const MediaServer &) = delete;

    bool start();
    void stop();
    quint16 port() const { return port_; }
    QString url(const QString &path) const;

    void addClip(const QString &path, const QByteArray &bytes, const QByteArray &contentType);
    void setBehaviour(const QString &path, const ClipBehaviour &behaviour);
    // Lets every stalled answer go on; later answers stall again while the behaviour says so.
    void release();
    // Answers that started for the path, and those that reached a stall.
    int requestCount(const QString &path) const;
    int stallCount(const QString &path) const;

private:
    struct Clip
    {
        QByteArray bytes;
        QByteArray contentType;
        ClipBehaviour behaviour;
        int requests = 0;
        int stalls = 0;
    };
    void acceptLoop();
    void serve(int fd);

    int listenFd_ = -1;
    quint16 port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    quint64 releaseGeneration_ = 0;
    bool stopping_ = false;
    std::map<std::string, Clip> clips_;
    std::thread acceptThread_;
    std::vector<std::thread> workers_;
    std::vector<int> openFds_;
};

// The colours of the test clip, one a second, in order.
const std::vector<QColor> &clipColours();
// An mp4 (H.264, AAC tone) of 320x240 at 25 frames a second whose colour is clipColours()[n]
// during second n; empty when ffmpeg failed.
QByteArray makeColourClip(const QString &folder, int seconds = 6);
// An mp3 of a 440 Hz tone.
QByteArray makeToneClip(const QString &folder, int seconds = 3);
// The index of the clip colour nearest to c.
int nearestClipColour(const QColor &c);

} // namespace mediatest

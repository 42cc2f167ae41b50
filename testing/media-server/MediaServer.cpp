/*
 * Serves clips from memory over HTTP on a free loopback port, with faults a test can set per path:
 * delays, other status codes, stalls and early closes. One thread accepts connections and gives
 * each its own worker, which reads one request, answers it and closes. Clips, counters and open
 * sockets are shared under one mutex, while a condition variable holds stalled workers until
 * release() or stop(). The rest makes the clips with ffmpeg and maps a seen colour back to its
 * place in the clip.
 */
#include "MediaServer.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace mediatest {

namespace {

// send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a player that hangs up
// early into a false result instead of a signal that would end the test process.
bool sendAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Reads byte by byte up to the blank line that ends the head. Returns nothing if the connection
// ends before that, and stops at 16384 bytes in any case.
QByteArray readHead(int fd)
{
    QByteArray head;
    char c;
    while (head.size() < 16384 && !head.endsWith("\r\n\r\n")) {
        if (::recv(fd, &c, 1, 0) != 1)
            return QByteArray();
        head.append(c);
    }
    return head;
}

// "bytes=a-b" or "bytes=a-" against a size; false when absent or not satisfiable.
bool parseRange(const QByteArray &head, qint64 size, qint64 &from, qint64 &to)
{
    // For a clip of 1000 bytes, "bytes=100-" gives 100 to 999, and "bytes=0-5000" is cut to 0 to
    // 999. The form "bytes=-500" has no number before the dash and is refused, so the whole clip
    // is sent.
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray l = line.trimmed();
        if (!l.toLower().startsWith("range:"))
            continue;
        QByteArray spec = l.mid(6).trimmed();
        if (!spec.startsWith("bytes="))
            return false;
        spec = spec.mid(6);
        const int dash = spec.indexOf('-');
        if (dash < 0)
            return false;
        bool ok = false;
        from = spec.left(dash).toLongLong(&ok);
        if (!ok)
            return false;
        const QByteArray end = spec.mid(dash + 1);
        to = end.isEmpty() ? size - 1 : std::min(size - 1, end.toLongLong());
        return from <= to && from < size;
    }
    return false;
}

QByteArray statusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

// A program that does not start, runs over two minutes, reports an error or leaves no readable
// file gives an empty array. The bytes are returned in memory, so the folder may vanish
// afterwards.
QByteArray runFfmpeg(const QString &folder, const QString &name, const QStringList &args)
{
    const QString out = folder + QLatin1Char('/') + name;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
                 QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                             QStringLiteral("-y")} + args + QStringList{out});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return QByteArray();
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

MediaServer::MediaServer() = default;

MediaServer::~MediaServer()
{
    // The threads must be joined before their objects are destroyed, or the process would be
    // terminated.
    stop();
}

bool MediaServer::start()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        return false;
    // The port stays zero, which lets the system pick a free one; getsockname() then tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 32) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listenFd_);
        // Lets stop() see that there is nothing to end.
        listenFd_ = -1;
        return false;
    }
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

// Wakes whatever may be blocked, then joins. The lock is given up before the joins because the
// workers need it to finish.
void MediaServer::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second call, or one without a successful start, does nothing.
        if (stopping_ || listenFd_ < 0)
            return;
        stopping_ = true;
        // Ends blocked reads and writes in the workers but leaves closing to them.
        for (int fd : openFds_)
            ::shutdown(fd, SHUT_RDWR);
    }
    released_.notify_all();
    ::shutdown(listenFd_, SHUT_RDWR);
    if (acceptThread_.joinable())
        acceptThread_.join();
    ::close(listenFd_);
    // No lock is needed for the list: the accepting thread, which alone adds to it, has ended.
    for (std::thread &worker : workers_)
        worker.join();
    workers_.clear();
}

QString MediaServer::url(const QString &path) const
{
    // The path goes in last, so a percent sign in it is not taken for a place marker.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

void MediaServer::addClip(const QString &path, const QByteArray &bytes, const QByteArray &contentType)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Adding a path again replaces its bytes and type but keeps its counters and behaviour.
    Clip &clip = clips_[path.toStdString()];
    clip.bytes = bytes;
    clip.contentType = contentType;
}

// Affects requests that arrive from now on, as a running one works on its own copy. It may come
// before addClip(), which keeps it.
void MediaServer::setBehaviour(const QString &path, const ClipBehaviour &behaviour)
{
    std::lock_guard<std::mutex> lock(mutex_);
    clips_[path.toStdString()].behaviour = behaviour;
}

void MediaServer::release()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A number rather than a flag: a request that noted 3 goes on once this is 4, even if it
        // stalls only later, while a request that starts at 4 stalls again.
        ++releaseGeneration_;
    }
    released_.notify_all();
}

// Counts HEAD and range requests too, under the path without its query.
int MediaServer::requestCount(const QString &path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = clips_.find(path.toStdString());
    return it == clips_.end() ? 0 : it->second.requests;
}

int MediaServer::stallCount(const QString &path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = clips_.find(path.toStdString());
    return it == clips_.end() ? 0 : it->second.stalls;
}

void MediaServer::acceptLoop()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked under the lock that stop() takes, so a late connection is either listed in time
        // for the shutdown or closed right here.
        if (stopping_) {
            ::close(fd);
            return;
        }
        openFds_.push_back(fd);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void MediaServer::serve(int fd)
{
    const QByteArray head = readHead(fd);
    // value() gives an empty array for a missing word, so a broken request line ends as an unknown
    // path.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    QByteArray path = requestLine.value(1);
    if (path.contains('?'))
        path = path.left(path.indexOf('?'));
    const bool headOnly = requestLine.value(0) == "HEAD";

    Clip clip;
    bool found = false;
    quint64 generation = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = clips_.find(path.toStdString());
        if (it != clips_.end() && !head.isEmpty()) {
            found = true;
            ++it->second.requests;
            // Copied under the lock, so that slow sending does not hold up other requests or the
            // test.
            clip = it->second;
        }
        generation = releaseGeneration_;
    }
    const ClipBehaviour &b = clip.behaviour;
    // The wait comes before the status line, so the client sees nothing at all until it is over.
    if (b.firstByteDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(b.firstByteDelayMs));

    QByteArray answer;
    // Both ends are inclusive. An empty clip gives 0 to -1 and so a length of 0.
    qint64 from = 0, to = clip.bytes.size() - 1;
    int status = found ? b.status : 404;
    // Only a plain 200 can become a partial answer; a status set by the test wins over a range.
    if (status == 200 && parseRange(head, clip.bytes.size(), from, to))
        status = 206;
    if (status == 200 || status == 206) {
        answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) + "\r\n";
        answer += "Content-Type: " + clip.contentType + "\r\nAccept-Ranges: bytes\r\n";
        // Announces the full length even if the connection will be closed early, which is how the
        // client can tell that bytes are missing.
        answer += "Content-Length: " + QByteArray::number(to - from + 1) + "\r\n";
        if (status == 206)
            answer += "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/' +
                      QByteArray::number(clip.bytes.size()) + "\r\n";
        answer += "Connection: close\r\n\r\n";
    } else {
        answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) +
                 "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    bool ok = sendAll(fd, answer.constData(), answer.size());
    if (ok && !headOnly && (status == 200 || status == 206)) {
        // Offsets count in the clip, so a range request past the stall point goes through.
        qint64 offset = from;
        const qint64 end = to + 1;
        while (ok && offset < end) {
            // Each round sends up to the nearest of the end, the close point and the stall point.
            // With 1000 bytes, a stall at 400 and a close at 700, it sends 0 to 399, waits, sends
            // 400 to 699 and ends.
            qint64 limit = end;
            if (b.closeAfterBytes >= 0 && offset < b.closeAfterBytes)
                limit = std::min(limit, b.closeAfterBytes);
            else if (b.closeAfterBytes >= 0)
                break;
            if (b.stallAfterBytes >= 0 && offset < b.stallAfterBytes)
                limit = std::min(limit, b.stallAfterBytes);
            ok = sendAll(fd, clip.bytes.constData() + offset, limit - offset);
            offset = limit;
            if (ok && b.stallAfterBytes >= 0 && offset == b.stallAfterBytes && offset < end) {
                std::unique_lock<std::mutex> lock(mutex_);
                ++clips_[path.toStdString()].stalls;
                // Gives up the lock while waiting. The condition is tested first, so a release
                // since the request began lets it pass without a wait.
                released_.wait(lock, [&] { return stopping_ || releaseGeneration_ != generation; });
                if (stopping_)
                    ok = false;
            }
            if (b.closeAfterBytes >= 0 && offset >= b.closeAfterBytes)
                break;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Unlisted and closed under one lock, so stop() cannot shut down a descriptor number the
    // system has already given to something else.
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    ::close(fd);
}

// The order matters: second i of a colour clip shows entry i modulo 8, and nearestClipColour()
// returns such an index.
const std::vector<QColor> &clipColours()
{
    static const std::vector<QColor> colours{QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(0, 0, 255),
                                             QColor(255, 255, 0), QColor(255, 0, 255), QColor(0, 255, 255),
                                             QColor(255, 255, 255), QColor(0, 0, 0)};
    return colours;
}

// Builds one source per second and joins them: two seconds give [v0] and [v1], then
// "[v0][v1]concat=n=2:v=1:a=0[v]". At 25 pictures a second, "-g 25" puts a key frame at least once
// a second for seeking, and "+faststart" moves the index to the front so that playing can begin
// before the whole file is there.
QByteArray makeColourClip(const QString &folder, int seconds)
{
    QString graph;
    QString inputs;
    for (int i = 0; i < seconds; ++i) {
        graph += QStringLiteral("color=c=%1:s=320x240:r=25:d=1[v%2];").arg(clipColours()[i % clipColours().size()].name()).arg(i);
        inputs += QStringLiteral("[v%1]").arg(i);
    }
    graph += inputs + QStringLiteral("concat=n=%1:v=1:a=0[v]").arg(seconds);
    return runFfmpeg(folder, QStringLiteral("colour.mp4"),
                     {QStringLiteral("-filter_complex"), graph, QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                      QStringLiteral("-map"), QStringLiteral("[v]"), QStringLiteral("-map"), QStringLiteral("0:a"),
                      QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                      QStringLiteral("yuv420p"), QStringLiteral("-g"), QStringLiteral("25"), QStringLiteral("-c:a"),
                      QStringLiteral("aac"), QStringLiteral("-movflags"), QStringLiteral("+faststart"),
                      QStringLiteral("-shortest")});
}

// Writes tone.mp3 into the folder, replacing one that is there.
QByteArray makeToneClip(const QString &folder, int seconds)
{
    return runFfmpeg(folder, QStringLiteral("tone.mp3"),
                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), QStringLiteral("-c:a"),
                      QStringLiteral("libmp3lame")});
}

// Compares squared distances, since encoding shifts the colours a little: (250, 10, 5) is 25 + 100
// + 25 = 150 from red and gives 0. On a tie the lower index wins.
int nearestClipColour(const QColor &c)
{
    int best = 0;
    int bestDistance = INT32_MAX;
    for (size_t i = 0; i < clipColours().size(); ++i) {
        const QColor &k = clipColours()[i];
        const int d = (k.red() - c.red()) * (k.red() - c.red()) + (k.green() - c.green()) * (k.green() - c.green()) +
                      (k.blue() - c.blue()) * (k.blue() - c.blue());
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

} // namespace mediatest

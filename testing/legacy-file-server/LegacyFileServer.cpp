#include "LegacyFileServer.h"

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace qortest {

namespace {

constexpr int kHeader = 19;

quint64 le(const QByteArray &b, int at, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint64(quint8(b[at + i])) << (8 * i);
    return v;
}

void putLE(QByteArray &out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

QByteArray header(quint64 fileId, quint8 type, quint16 length)
{
    QByteArray h;
    putLE(h, fileId, 8);
    putLE(h, type, 1);
    putLE(h, length, 2);
    putLE(h, 0, 4);
    putLE(h, 0, 4);
    return h;
}

// One connection: one request, its reply and the data of one transfer.
class Connection : public QObject
{
public:
    Connection(QTcpSocket *socket, std::shared_ptr<LegacyFileServer::State> state, QObject *parent)
        : QObject(parent), socket_(socket), state_(std::move(state))
    {
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, [this] { onRead(); });
        connect(socket_, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
    }

private:
    void onRead()
    {
        buffer_ += socket_->readAll();
        if (phase_ == 0)
            takeRequest();
        if (phase_ == 1)
            takeUploadData();
    }

    void takeRequest()
    {
        if (buffer_.size() < kHeader)
            return;
        const quint8 type = quint8(buffer_[8]);
        const int needed = kHeader + (type == 2 ? 147 : 16);
        if (buffer_.size() < needed)
            return;
        LegacyFileServer::Request request;
        request.fileId = le(buffer_, 0, 8);
        request.type = type;
        request.roomId = quint32(le(buffer_, 11, 4));
        request.userId = quint32(le(buffer_, 15, 4));
        request.body = buffer_.mid(kHeader, needed - kHeader);
        buffer_.remove(0, needed);
        fileId_ = request.fileId;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->requests.append(request);
            rules_ = state_->rules.value(fileId_);
            content_ = state_->files.value(fileId_);
        }
        if (type == 2)
            startUpload(request);
        else
            startDownload(request);
    }

    void startUpload(const LegacyFileServer::Request &request)
    {
        if (rules_.assignedId) {
            fileId_ = rules_.assignedId;
            std::lock_guard<std::mutex> lock(state_->mutex);
            content_ = state_->files.value(fileId_);
        }
        if (rules_.completeOnServer) {
            sendReply(header(fileId_, 7, 0));
            return;
        }
        size_ = le(request.body, 8, 8);
        const qint64 offset = rules_.resumeOffset >= 0 ? rules_.resumeOffset : content_.size();
        content_ = content_.left(int(std::min<qint64>(offset, content_.size())));
        QByteArray reply = header(fileId_, 2, 16);
        putLE(reply, quint64(offset), 8);
        putLE(reply, 0, 8);
        phase_ = 1;
        sendReply(reply);
        takeUploadData();
    }

    void takeUploadData()
    {
        if (buffer_.isEmpty())
            return;
        taken_ += buffer_.size();
        content_ += buffer_;
        buffer_.clear();
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->files[fileId_] = content_;
        }
        if ((rules_.closeAfterBytes >= 0 && taken_ >= rules_.closeAfterBytes) || quint64(content_.size()) >= size_)
            socket_->disconnectFromHost();
    }

    void startDownload(const LegacyFileServer::Request &request)
    {
        if (rules_.refuse) {
            sendReply(header(fileId_, 11, 0));
            return;
        }
        const quint64 held = le(request.body, 0, 8);
        QByteArray reply = header(fileId_, 1, 16);
        putLE(reply, 0, 8);
        putLE(reply, quint64(content_.size()), 8);
        QByteArray data = content_.mid(int(std::min<quint64>(held, quint64(content_.size())))) + rules_.surplus;
        if (rules_.closeAfterBytes >= 0)
            data = data.left(int(rules_.closeAfterBytes));
        phase_ = 2;
        tail_ = data;
        sendReply(reply);
    }

    void sendReply(const QByteArray &bytes)
    {
        if (rules_.replyPieceBytes <= 0) {
            socket_->write(bytes + tail_);
            if (phase_ != 1)
                socket_->disconnectFromHost();
            return;
        }
        pieces_ = bytes;
        sendPiece();
    }

    void sendPiece()
    {
        socket_->write(pieces_.left(rules_.replyPieceBytes));
        pieces_.remove(0, rules_.replyPieceBytes);
        socket_->flush();
        if (!pieces_.isEmpty()) {
            QTimer::singleShot(50, this, [this] { sendPiece(); });
            return;
        }
        socket_->write(tail_);
        if (phase_ != 1)
            socket_->disconnectFromHost();
    }

    QTcpSocket *socket_;
    std::shared_ptr<LegacyFileServer::State> state_;
    LegacyFileServer::FileRules rules_;
    QByteArray buffer_;
    QByteArray content_;
    QByteArray pieces_;
    QByteArray tail_; // the download's data, after the reply
    quint64 fileId_ = 0;
    quint64 size_ = 0;
    qint64 taken_ = 0;
    int phase_ = 0; // 0 request, 1 upload data, 2 download sent
};

} // namespace

class LegacyFileServer::Listener : public QTcpServer
{
public:
    explicit Listener(std::shared_ptr<State> state) : state_(std::move(state)) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket;
        socket->setSocketDescriptor(descriptor);
        new Connection(socket, state_, this);
    }

private:
    std::shared_ptr<State> state_;
};

LegacyFileServer::LegacyFileServer() : state_(std::make_shared<State>()) {}

LegacyFileServer::~LegacyFileServer()
{
    if (!thread_)
        return;
    // The connections are the listener's children and go with it, on its thread.
    QMetaObject::invokeMethod(listener_, [this] { delete listener_; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

bool LegacyFileServer::start()
{
    if (thread_)
        return false;
    thread_ = std::make_unique<QThread>();
    listener_ = new Listener(state_);
    listener_->moveToThread(thread_.get());
    thread_->start();
    bool listening = false;
    QMetaObject::invokeMethod(
        listener_, [this] { return listener_->listen(QHostAddress::LocalHost, 0); }, Qt::BlockingQueuedConnection,
        &listening);
    port_ = listening ? listener_->serverPort() : 0;
    return listening;
}

QByteArray LegacyFileServer::tqlPackage(const QList<QPair<quint16, QByteArray>> &slides, const QByteArray &name)
{
    QByteArray out = "tql";
    putLE(out, quint64(6 + name.size()), 4);
    putLE(out, quint64(slides.size()), 2);
    out += name;
    for (const auto &slide : slides) {
        putLE(out, quint64(slide.second.size()), 4);
        putLE(out, slide.first, 2);
        out += slide.second;
    }
    return out;
}

QByteArray LegacyFileServer::slidePicture(QRgb colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

void LegacyFileServer::setFile(quint64 fileId, const QByteArray &content)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->files[fileId] = content;
}

QByteArray LegacyFileServer::file(quint64 fileId) const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->files.value(fileId);
}

void LegacyFileServer::setRules(quint64 fileId, const FileRules &rules)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->rules[fileId] = rules;
}

QList<LegacyFileServer::Request> LegacyFileServer::requests() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->requests;
}

} // namespace qortest

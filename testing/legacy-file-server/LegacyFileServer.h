#pragma once
// The legacy file server for tests, on 127.0.0.1 with a port picked at run time and a thread of
// its own: uploads (request, reply with the resume offset or "already complete", raw data) and
// downloads (request with the bytes held, reply with the size, the data from there) of the file
// transfer protocol, with per-file behaviours a test sets: complete on the server, refused, a
// resume offset of its choice, a close after some data bytes, surplus bytes after the file, the
// id the server gives a new file.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRgb>

#include <memory>
#include <mutex>

class QThread;

namespace qortest {

class LegacyFileServer
{
public:
    struct FileRules
    {
        bool completeOnServer = false; // uploads get type 7
        bool refuse = false;           // downloads get type 11
        qint64 resumeOffset = -1;      // the upload reply's offset; -1: the bytes held
        qint64 closeAfterBytes = -1;   // data bytes taken or sent before the server closes
        QByteArray surplus;            // sent after the file in a download
        int replyPieceBytes = 0;       // the reply (not the data) goes out in pieces of this size
        quint64 assignedId = 0;        // an upload of this file gets that id (as a new file does)
    };
    struct Request
    {
        quint64 fileId = 0;
        quint8 type = 0;
        quint32 roomId = 0;
        quint32 userId = 0;
        QByteArray body; // as received (16 bytes, and the 131-byte record for an upload)
    };

    // A courseware package ("tql") of the given slides (index, JPEG bytes), written here for
    // tests, apart from the client's reader.
    static QByteArray tqlPackage(const QList<QPair<quint16, QByteArray>> &slides, const QByteArray &name = "deck");
    // A slide picture (JPEG, 64 x 48) of one colour.
    static QByteArray slidePicture(QRgb colour);

    LegacyFileServer();
    ~LegacyFileServer();
    bool start();
    quint16 port() const { return port_; }

    void setFile(quint64 fileId, const QByteArray &content);
    QByteArray file(quint64 fileId) const;
    void setRules(quint64 fileId, const FileRules &rules);
    QList<Request> requests() const;

    struct State
    {
        mutable std::mutex mutex;
        QHash<quint64, QByteArray> files;
        QHash<quint64, FileRules> rules;
        QList<Request> requests;
    };

private:
    std::shared_ptr<State> state_;
    std::unique_ptr<QThread> thread_;
    class Listener;
    Listener *listener_ = nullptr;
    quint16 port_ = 0;
};

} // namespace qortest

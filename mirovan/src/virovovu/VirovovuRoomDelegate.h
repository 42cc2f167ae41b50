#pragma once
// Uploads the pictures users insert into the whiteboard, through the business service's picture
// upload, and answers the library's callback with the picture's address. The room host decides
// its lifetime (AddRef answers 1 and Release 2) and calls prepareDelete before deleting it.
#include "VirovovuInterface.h"

#include <QMap>
#include <QObject>
#include <QString>

class VirovovuRoom;
class VirovovuRoomDelegate;

// The delegate's receiver of the business service's upload-finished signal.
class InternalSignalSlotObject : public QObject
{
    Q_OBJECT
public:
    explicit InternalSignalSlotObject(VirovovuRoomDelegate *delegate);
    ~InternalSignalSlotObject() override;
    void detach() { delegate_ = nullptr; }

public slots:
    void slot_UploadpicFinished(QString sendertag, QString filename, QString url, int width, int height);

private:
    VirovovuRoomDelegate *delegate_;
};

class VirovovuRoomDelegate : public Virovovu::IRoomDelegate
{
public:
    explicit VirovovuRoomDelegate(VirovovuRoom *host);
    ~VirovovuRoomDelegate() override;

    bool QueryInterface(int iid, void **out) override;
    long AddRef() override { return 1; }
    long Release() override { return 2; }
    void uploadImage(const QString &localFile, Virovovu::IRoomUploadImageCallback *callback) override;

    // Answers every pending upload as failed, releases its callback and stops listening: the
    // library is told rather than left waiting, and no callback reference leaks.
    void prepareDelete();
    int pendingCount() const { return pending_.size(); }

private:
    friend class InternalSignalSlotObject;
    void uploadFinished(const QString &senderTag, const QString &fileName, const QString &url);

    VirovovuRoom *host_;
    InternalSignalSlotObject receiver_;
    QMap<QString, Virovovu::IRoomUploadImageCallback *> pending_;
};

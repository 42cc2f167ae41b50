#pragma once
// Static-stroke messages: a page's strokes pulled from the teacher. A request 6 reaches the
// target as 2006; each package 3006 that the target sends back reaches the requester as 1006.
// Also the nested-list pair 7 and 2007 with their answers, parsed and never acted on.
#include "data/BrushData.h"
#include "new_net/Message.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace net {

// A user id (the target in 6, the requester in 2006), the page type id and the page id.
class PatchRequestMessage : public Message
{
public:
    bool read(QDataStream &in) override;
    bool write(QDataStream &out) override;

    qint32 userId() const { return m_userId; }
    void setUserId(qint32 id) { m_userId = id; }
    const QString &pageTypeId() const { return m_pageTypeId; }
    void setPageTypeId(const QString &id) { m_pageTypeId = id; }
    qint32 pageId() const { return m_pageId; }
    void setPageId(qint32 id) { m_pageId = id; }

protected:
    explicit PatchRequestMessage(qint32 commandId) : Message(commandId) {}

private:
    qint32 m_userId = 0;
    QString m_pageTypeId;
    qint32 m_pageId = 0;
};

class RequestPatchedMouseMsg : public PatchRequestMessage
{
public:
    RequestPatchedMouseMsg() : PatchRequestMessage(cmd::RequestPatchedMouse) {}
};

class S2C_RequestPatchedMouseMsg : public PatchRequestMessage
{
public:
    S2C_RequestPatchedMouseMsg() : PatchRequestMessage(cmd::S2C_RequestPatchedMouse) {}
};

// One package of a page's strokes. The body length covers user id, result and total count; a
// section length covers page type id, page id and the package bytes.
class StrokePackageMessage : public Message
{
public:
    // Result of a pull for a page type id the teacher has no drawing area for.
    static constexpr qint32 NoSuchArea = -1001;

    bool read(QDataStream &in) override;
    bool write(QDataStream &out) override;

    qint32 userId() const { return m_userId; }
    void setUserId(qint32 id) { m_userId = id; }
    qint32 result() const { return m_result; }
    void setResult(qint32 result) { m_result = result; }
    qint32 totalCount() const { return m_totalCount; }
    void setTotalCount(qint32 count) { m_totalCount = count; }
    const QString &pageTypeId() const { return m_pageTypeId; }
    void setPageTypeId(const QString &id) { m_pageTypeId = id; }
    qint32 pageId() const { return m_pageId; }
    void setPageId(qint32 id) { m_pageId = id; }
    const QByteArray &package() const { return m_package; }
    void setPackage(const QByteArray &package) { m_package = package; }

protected:
    explicit StrokePackageMessage(qint32 commandId) : Message(commandId) {}

private:
    qint32 m_userId = 0;
    qint32 m_result = 0;
    qint32 m_totalCount = 0;
    QString m_pageTypeId;
    qint32 m_pageId = 0;
    QByteArray m_package;
};

class RequestPatchedMouseMsgAck : public StrokePackageMessage
{
public:
    RequestPatchedMouseMsgAck() : StrokePackageMessage(cmd::RequestPatchedMouseAck) {}
};

class S2C_RequestPatchedMouseMsgAck : public StrokePackageMessage
{
public:
    S2C_RequestPatchedMouseMsgAck() : StrokePackageMessage(cmd::S2C_RequestPatchedMouseAck) {}
};

// Two qint32, then a section: a count and that many complete frames.
class NestedListMessage : public Message
{
public:
    // Nesting depth a reader accepts: a list inside a list inside ... beyond it is refused.
    static constexpr int MaxDepth = 4;

    bool read(QDataStream &in) override;
    bool write(QDataStream &out) override;

    qint32 field(int index) const { return m_fields[index]; }
    void setField(int index, qint32 value) { m_fields[index] = value; }
    const QList<MessagePtr> &messages() const { return m_messages; }
    void setMessages(const QList<MessagePtr> &messages) { m_messages = messages; }

protected:
    explicit NestedListMessage(qint32 commandId) : Message(commandId) {}

private:
    qint32 m_fields[2] = {0, 0};
    QList<MessagePtr> m_messages;
};

class NotifyPatchedMouseMsg : public NestedListMessage
{
public:
    NotifyPatchedMouseMsg() : NestedListMessage(cmd::NotifyPatchedMouse) {}
};

class NotifyPatchedMouseMsgAck : public Int32FieldsMessage
{
public:
    NotifyPatchedMouseMsgAck() : Int32FieldsMessage(cmd::NotifyPatchedMouseAck, 2) {}
};

class S2C_NotifyPatchedMouseMsg : public NestedListMessage
{
public:
    S2C_NotifyPatchedMouseMsg() : NestedListMessage(cmd::S2C_NotifyPatchedMouse) {}
};

class S2C_NotifyPatchedMouseMsgAck : public Int32FieldsMessage
{
public:
    S2C_NotifyPatchedMouseMsgAck() : Int32FieldsMessage(cmd::S2C_NotifyPatchedMouseAck, 2) {}
};

// Size estimate at which a package is full.
constexpr int PackageEstimateLimit = 31744;

// A page's strokes cut into packages, with what the cut left out.
struct StrokePackages
{
    // A stroke too large for any package: its index in the page and its size estimate.
    struct LeftOut
    {
        int index;
        int size;
    };

    QList<QList<BrushDataPtr>> packages;
    QList<LeftOut> leftOut;
    // The strokes of all packages together: the total count each package announces.
    int strokeCount = 0;
};

// Cuts a page's strokes into packages by their size estimates: a running total from 0; a stroke
// that brings it to the limit or beyond opens the next package and restarts the total with its
// own size. A stroke above the limit is left out: it would not fit any package.
StrokePackages cutIntoPackages(const QList<BrushDataPtr> &records);
// A package's bytes: a qint32 count, then the records.
QByteArray writeStrokePackage(const QList<BrushDataPtr> &records);
// Reads a package; false when its count exceeds what the bytes can hold, a record is refused or
// the bytes end early. The records read before stay in `records`.
bool readStrokePackage(const QByteArray &package, QList<BrushDataPtr> *records);

} // namespace net

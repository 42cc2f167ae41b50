/*
 * Reads and writes the messages that carry a page's strokes, and cuts a stroke list into packages.
 * On the way out the cut comes first, then the bytes of each package, which a stroke package
 * message carries as an opaque block; on the way in the message is read before the block inside
 * it. The nested list creates its elements through the factory and can therefore contain itself,
 * which a depth counter per thread keeps bounded.
 */
#include "new_net/PatchedMouseMsg.h"

#include "data/StreamBounds.h"
#include "interface/VirovovuLog.h"
#include "new_net/MessageFactory.h"

#include <QDataStream>
#include <QIODevice>

namespace net {

namespace {
// Smallest frame inside a nested list: total length and command id.
constexpr int MinFrameSize = 8;
// Smallest record in a package.
constexpr int MinRecordSize = BrushData::MinWireSize;

// Nesting depth of the nested-list read running on this thread.
thread_local int t_nestedDepth = 0;

// Holds one level for its lifetime, so every early return of the read gives the level back.
class DepthGuard
{
public:
    DepthGuard() { ++t_nestedDepth; }
    ~DepthGuard() { --t_nestedDepth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
};
} // namespace

bool PatchRequestMessage::read(QDataStream &in)
{
    readHeader(in);
    in >> m_userId >> m_pageTypeId >> m_pageId;
    return readOk(in);
}

bool PatchRequestMessage::write(QDataStream &out)
{
    FrameScope scope(*this, out);
    out << m_userId << m_pageTypeId << m_pageId;
    return true;
}

bool StrokePackageMessage::read(QDataStream &in)
{
    readHeader(in);
    // Read only to step past it; the fields after it are parsed by their own sizes.
    qint32 sectionLength = 0;
    in >> m_userId >> m_result >> m_totalCount >> sectionLength >> m_pageTypeId >> m_pageId >> m_package;
    return readOk(in);
}

bool StrokePackageMessage::write(QDataStream &out)
{
    FrameScope scope(*this, out);
    out << m_userId << m_result << m_totalCount;
    endLengthField(); // the body length covers the first three fields
    // Closing the body length above gave it 16: its own 4 bytes and three qint32. This section
    // stays open until the scope ends and closes it before the total length.
    beginLengthField(out, 0);
    out << m_pageTypeId << m_pageId << m_package;
    return true;
}

bool NestedListMessage::read(QDataStream &in)
{
    DepthGuard depth;
    // The outermost list runs at depth 1, so with MaxDepth 4 a fifth level is refused before its
    // header is read.
    if (t_nestedDepth > MaxDepth)
        return false;
    readHeader(in);
    qint32 sectionLength = 0;
    qint32 count = 0;
    in >> m_fields[0] >> m_fields[1] >> sectionLength >> count;
    // A count of frames the section cannot hold makes it a short frame, refused as one.
    if (!readOk(in) || count < 0 || !countFits(in, quint64(count), MinFrameSize))
        return false;
    // Reached only with a plausible count; a failure further down leaves the elements read so far
    // in the list.
    m_messages.clear();
    QIODevice *device = in.device();
    for (qint32 i = 0; i < count; ++i) {
        const qint64 start = device->pos();
        qint32 totalLength = 0;
        qint32 commandId = 0;
        in >> totalLength >> commandId;
        if (!readOk(in))
            return false;
        MessagePtr element = createVirovovuMessage(commandId);
        if (!element) {
            VLOG("not supported commandid:%d", commandId);
            return false;
        }
        // The element reads its own header, so the peeked total length and id must be read again.
        device->seek(start);
        // An element that cannot be read leaves the stream out of step for the rest.
        if (!element->read(in))
            return false;
        m_messages.append(element);
    }
    return readOk(in);
}

bool NestedListMessage::write(QDataStream &out)
{
    FrameScope scope(*this, out);
    out << m_fields[0] << m_fields[1];
    // The body length is still open here, so unlike in a stroke package it covers this section
    // too.
    beginLengthField(out, 0);
    out << qint32(m_messages.size());
    for (const MessagePtr &element : m_messages)
        element->write(out);
    return true;
}

StrokePackages cutIntoPackages(const QList<BrushDataPtr> &records)
{
    StrokePackages cut;
    QList<BrushDataPtr> current;
    int total = 0;
    for (int i = 0; i < records.size(); ++i) {
        const int size = records.at(i)->sizeEstimate();
        // A stroke of exactly 31744 is kept; a larger one is skipped without touching the running
        // total.
        if (size > PackageEstimateLimit) {
            cut.leftOut.append({i, size});
            continue;
        }
        total += size;
        // A first stroke at the limit fills package 0 alone instead of leaving it empty.
        if (total >= PackageEstimateLimit && !current.isEmpty()) {
            cut.packages.append(current);
            current.clear();
            // Sizes 20000, 10000 and 5000 reach 35000 at the third stroke: the first two form a
            // package and the total goes on from 5000.
            total = size;
        }
        current.append(records.at(i));
        ++cut.strokeCount;
    }
    // The last package is closed by the end of the list, not by the limit; an empty page gives no
    // package at all.
    if (!current.isEmpty())
        cut.packages.append(current);
    return cut;
}

QByteArray writeStrokePackage(const QList<BrushDataPtr> &records)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(records.size());
    for (const BrushDataPtr &record : records)
        out << record.data();
    return bytes;
}

bool readStrokePackage(const QByteArray &package, QList<BrushDataPtr> *records)
{
    QDataStream in(package);
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 || !countFits(in, quint64(count), MinRecordSize))
        return false;
    for (qint32 i = 0; i < count; ++i) {
        auto record = BrushDataPtr::create();
        in >> record.data();
        if (record->isRefused() || in.status() != QDataStream::Ok)
            return false;
        // Appended to what the caller's list already holds, which is never cleared here.
        records->append(record);
    }
    return true;
}

} // namespace net

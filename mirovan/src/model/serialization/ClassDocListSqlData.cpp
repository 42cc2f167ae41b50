/*
 * Packs a list of document nodes into one byte array and reads it back: a count, then the url,
 * name, type and data of each node. serialize and parse must agree on that order and on the stream
 * version.
 */
#include "model/serialization/ClassDocListSqlData.h"

#include <QDataStream>
#include <QIODevice>

namespace {

constexpr QDataStream::Version kListVersion = QDataStream::Qt_5_5;

} // namespace

void ClassDocListSqlData::clear()
{
    institutionId.clear();
    classId.clear();
    docsList.clear();
    whiteBoardStartIndex = 0;
    defaultDocUrl.clear();
    defaultDocName.clear();
    docNodes.clear();
}

QByteArray ClassDocListSqlData::serialize(const QVector<DocNodeInfo> &nodes)
{
    QByteArray bytes;
    if (nodes.isEmpty())
        return bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kListVersion);
    out << qint32(nodes.size());
    for (const DocNodeInfo &node : nodes)
        out << node.url << node.name << qint32(node.type) << node.data;
    return bytes;
}

bool ClassDocListSqlData::parse(const QByteArray &bytes, QVector<DocNodeInfo> &nodes)
{
    // Cleared first and filled only at the end, so a failed parse leaves an empty list, not half
    // of one.
    nodes.clear();
    if (bytes.isEmpty())
        return true;
    QDataStream in(bytes);
    in.setVersion(kListVersion);
    // Two nodes with empty texts take 4 + 2 * 16 = 36 bytes, so for that size a count of 2 passes
    // the check below and 3 is refused.
    qint32 count = 0;
    in >> count;
    // Every node takes at least 16 bytes (three empty texts and the type), which bounds a
    // count that a damaged list would otherwise turn into a huge reservation.
    if (in.status() != QDataStream::Ok || count < 0 || count > (bytes.size() - 4) / 16)
        return false;
    QVector<DocNodeInfo> parsed;
    parsed.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        DocNodeInfo node;
        qint32 type = 0;
        in >> node.url >> node.name >> type >> node.data;
        if (in.status() != QDataStream::Ok)
            return false;
        node.type = static_cast<unsigned int>(type);
        parsed.append(node);
    }
    nodes = parsed;
    return true;
}

#include "data/CmdData.h"

#include "data/StreamBounds.h"
#include "interface/VirovovuLog.h"

#include <QDataStream>

QDataStream &operator<<(QDataStream &out, const CmdData *cmd)
{
    out << qint32(cmd->pageId());
    const QList<int> &ids = cmd->strokeIds();
    out << quint32(ids.size());
    for (int id : ids)
        out << qint32(id);
    out << quint8(cmd->flag());
    const QList<BrushDataPtr> &strokes = cmd->strokes();
    out << quint32(strokes.size());
    for (const BrushDataPtr &brush : strokes)
        out << brush.data();
    return out;
}

QDataStream &operator>>(QDataStream &in, CmdData *cmd)
{
    cmd->m_strokeIds.clear();
    cmd->m_strokes.clear();

    qint32 pageId = 0;
    quint32 idCount = 0;
    in >> pageId >> idCount;
    cmd->m_pageId = pageId;
    // A count beyond the bytes left refuses the whole command (its message is dropped for the
    // short stream anyway), so a forged count never drives a long read loop.
    if (in.status() == QDataStream::Ok && !countFits(in, idCount, int(sizeof(qint32)))) {
        VLOG("%u stroke ids announced, more than the command holds", idCount);
        in.setStatus(QDataStream::ReadCorruptData);
    }
    for (quint32 i = 0; i < idCount && in.status() == QDataStream::Ok; ++i) {
        qint32 id = 0;
        in >> id;
        if (in.status() == QDataStream::Ok)
            cmd->m_strokeIds.append(id);
    }

    quint8 flag = 0;
    quint32 strokeCount = 0;
    in >> flag >> strokeCount;
    if (in.status() != QDataStream::Ok) {
        VLOG("command ends early");
        return in;
    }
    cmd->m_flag = flag;
    if (!countFits(in, strokeCount, BrushData::MinWireSize)) {
        VLOG("%u records announced, more than the command holds", strokeCount);
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    for (quint32 i = 0; i < strokeCount; ++i) {
        BrushDataPtr brush(new BrushData);
        in >> brush.data();
        if (brush->isRefused())
            return in; // the record reader has logged why and marked the stream
        cmd->m_strokes.append(brush);
    }
    return in;
}

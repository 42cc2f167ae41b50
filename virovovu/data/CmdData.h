#pragma once
// One command: a change to existing strokes of a page (undo or redo of a draw, move, change,
// delete, clear, drop) or a page and area command. The records in it are shared.
#include "data/BrushData.h"

#include <QList>
#include <QString>

class QDataStream;
namespace net {
class MessageSender;
}

class CmdData
{
public:
    CmdData() = default;

    int userId() const { return m_userId; }
    void setUserId(int v) { m_userId = v; }
    const QString &docId() const { return m_docId; }
    void setDocId(const QString &v) { m_docId = v; }
    int pageId() const { return m_pageId; }
    void setPageId(int v) { m_pageId = v; }
    int type() const { return m_type; }
    void setType(int v) { m_type = v; }
    uchar flag() const { return m_flag; }
    void setFlag(uchar v) { m_flag = v; }
    const QList<int> &strokeIds() const { return m_strokeIds; }
    // Appends the ids to those already held.
    void setStrokeIds(const QList<int> &ids) { m_strokeIds.append(ids); }
    const QList<BrushDataPtr> &strokes() const { return m_strokes; }
    // Replaces the records.
    void setStrokes(const QList<BrushDataPtr> &list) { m_strokes = list; }

    // Sends a copy of the command as a stroke message of command type `type`.
    void sendTo(net::MessageSender *sender) const;

private:
    friend QDataStream &operator>>(QDataStream &in, CmdData *cmd);

    int m_userId = 0;
    QString m_docId;
    int m_pageId = 0;
    int m_type = 0;
    uchar m_flag = 0;
    QList<int> m_strokeIds;
    QList<BrushDataPtr> m_strokes;
};

// Writes the binary form (`userId`, `docId` and `type` travel in the carrying message).
QDataStream &operator<<(QDataStream &out, const CmdData *cmd);
// Reads the binary form; ids and records are emptied first. A command whose counts exceed the
// bytes that remain, that ends early or that holds a refused record leaves the stream's status
// not Ok; the caller drops it.
QDataStream &operator>>(QDataStream &in, CmdData *cmd);

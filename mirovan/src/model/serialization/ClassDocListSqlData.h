#pragma once
// The cached image of the current class's stored row: document list, whiteboard start index
// and the document that was current when the class was last left.
#include "model/serialization/DocNodeInfo.h"

#include <QByteArray>
#include <QString>
#include <QVector>

struct ClassDocListSqlData
{
    virtual ~ClassDocListSqlData() = default;

    void clear();

    // The list's stored form: a QDataStream (Qt 5.5) holding a signed 32-bit count, then per
    // node its url, name, type (signed 32-bit) and data. An empty list is an empty array.
    static QByteArray serialize(const QVector<DocNodeInfo> &nodes);
    // nodes := the parsed list; false (and nodes empty) when the bytes do not hold a whole list.
    static bool parse(const QByteArray &bytes, QVector<DocNodeInfo> &nodes);

    QString institutionId;
    QString classId;
    QByteArray docsList;
    int whiteBoardStartIndex = 0;
    QString defaultDocUrl;
    QString defaultDocName;
    QVector<DocNodeInfo> docNodes; // docsList parsed
};

#pragma once
// One saved document of the class's document list, in the order the list is kept.
#include <QString>

struct DocNodeInfo
{
    virtual ~DocNodeInfo() = default;

    QString url;       // the item's address
    QString name;      // the item's title; empty for whiteboards
    unsigned int type = 0;
    QString data;      // the AI document's data text, empty for other kinds
};

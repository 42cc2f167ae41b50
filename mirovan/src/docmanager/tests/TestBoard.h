#pragma once
// A teacher board as the document manager sees it: the slots it reaches by name, recorded.
#include "docmanager/DocItem.h"

#include <QObject>
#include <QStringList>

class TestBoard : public QObject
{
    Q_OBJECT
public:
    QStringList opened;
    QStringList flips;

public slots:
    void onDocOpened(DocItem *item) { opened << item->docName(); }
    void slidePageFlipped(QString docId, int page, int step) { flips << QStringLiteral("%1:%2:%3").arg(docId).arg(page).arg(step); }
};

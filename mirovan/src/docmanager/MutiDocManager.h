#pragma once
// The document manager opens one document at a time: a document whose page is still opening
// holds the queue until it ends its pending open.
#include <QObject>

class MutiDocManager : public QObject
{
    Q_OBJECT
public:
    static MutiDocManager *instance();

    // The document that held the queue is done (opened or failed): the next waiting one opens.
    static void pendingOpenProcessNext();

signals:
    void signal_pendingOpenProcessNext();
};

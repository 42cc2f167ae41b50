#pragma once
// The worker thread of the media SDK recorder's local client: a plain event loop.
#include <QThread>

class KmProcessThread : public QThread
{
    Q_OBJECT
public:
    using QThread::QThread;
};

#include "TInputTask.h"

#include "TPeerSvc.h"

#include <ace/Message_Block.h>

namespace parlo {

void TInputTask::onNotify(int kind, void *data)
{
    switch (kind) {
    case NotifyConnecting: {
        auto *peer = static_cast<TPeerSvc *>(data);
        peer->startConnectCheck();
        peer->release();
        break;
    }
    case NotifyConnected: {
        auto *peer = static_cast<TPeerSvc *>(data);
        // A close already asked for is queued next: reporting the connect first would only
        // announce a connection that is being undone.
        if (!peer->isClosing() && peer->onConnected() != 0)
            peer->closeNow();
        peer->release();
        break;
    }
    case NotifyClose: {
        auto *peer = static_cast<TPeerSvc *>(data);
        peer->closeNow();
        peer->release();
        break;
    }
    case NotifySend: {
        auto *pair = static_cast<SendPair *>(data);
        pair->peer->enqueueSend(pair->frame);
        pair->peer->release();
        delete pair;
        break;
    }
    case NotifyFile: {
        auto *pair = static_cast<FilePair *>(data);
        pair->peer->openFile(pair->path);
        pair->peer->release();
        delete pair;
        break;
    }
    default:
        break;
    }
}

void TInputTask::onDrop(int kind, void *data)
{
    if (kind == NotifySend) {
        auto *pair = static_cast<SendPair *>(data);
        pair->frame->release();
        pair->peer->release();
        delete pair;
    } else if (kind == NotifyFile) {
        auto *pair = static_cast<FilePair *>(data);
        pair->peer->release();
        delete pair;
    } else if (kind == NotifyConnecting || kind == NotifyConnected || kind == NotifyClose) {
        auto *peer = static_cast<TPeerSvc *>(data);
        peer->closeNow();
        peer->release();
    }
}

} // namespace parlo

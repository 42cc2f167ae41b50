#include "TParseTask.h"

#include "TPeerSvc.h"
#include "mbFactory.h"

#include <ace/Log_Msg.h>
#include <ace/Message_Block.h>

#include <pthread.h>

#include <cerrno>
#include <cstring>

namespace parlo {

TParseTask::TParseTask()
{
    msg_queue()->high_water_mark(WaterMark);
    msg_queue()->low_water_mark(WaterMark);
}

int TParseTask::start()
{
    msg_queue()->activate();
    return activate(THR_NEW_LWP | THR_JOINABLE, 1);
}

void TParseTask::stop()
{
    msg_queue()->deactivate();
    wait();
    // A deactivated queue hands nothing out: reopen it to drop what is left, each item with its
    // connection reference, and close it again.
    msg_queue()->activate();
    ACE_Message_Block *item = nullptr;
    ACE_Time_Value now(ACE_Time_Value::zero);
    while (msg_queue()->dequeue_head(item, &now) >= 0 && item)
        drop(item);
    msg_queue()->deactivate();
}

int TParseTask::putData(TPeerSvc *peer, ACE_Message_Block *block)
{
    ACE_Message_Block *item = mbFactory::Instance().GetQueueItemBlock();
    if (!item)
        return ENOMEM;
    std::memcpy(item->wr_ptr(), &peer, sizeof(peer));
    item->wr_ptr(sizeof(peer));
    item->msg_type(ItemKind);
    item->cont(block);
    peer->addRef();
    if (putq(item) < 0) {
        const int error = errno;
        if (error == ESHUTDOWN)
            ACE_DEBUG((LM_DEBUG, "parse_task thread : exit...\n"));
        else if (error == EWOULDBLOCK)
            ACE_ERROR((LM_ERROR, "parse_task add_task timeout...\n"));
        item->cont(nullptr);
        peer->release();
        mbFactory::Instance().ReleaseQueueItemBlock(item);
        return error ? error : -1;
    }
    return 0;
}

int TParseTask::svc()
{
    pthread_setname_np(pthread_self(), "parse_task");
    openLog("parse_task");
    for (;;) {
        ACE_Message_Block *item = nullptr;
        if (getq(item) < 0) {
            if (errno == EWOULDBLOCK)
                continue;
            ACE_DEBUG((LM_DEBUG, "parse_task thread : exit...\n"));
            break;
        }
        process(item);
    }
    closeLog();
    return 0;
}

void TParseTask::process(ACE_Message_Block *item)
{
    TPeerSvc *peer = nullptr;
    std::memcpy(&peer, item->rd_ptr(), sizeof(peer));
    ACE_Message_Block *block = item->cont();
    item->cont(nullptr);
    if (item->msg_type() == ItemKind && block) {
        if (!peer->isClosing())
            peer->onData(block);
        else
            mbFactory::Instance().ReleaseInputBlock(block);
    } else if (block) {
        mbFactory::Instance().ReleaseInputBlock(block);
    }
    peer->release();
    mbFactory::Instance().ReleaseQueueItemBlock(item);
}

void TParseTask::drop(ACE_Message_Block *item)
{
    TPeerSvc *peer = nullptr;
    std::memcpy(&peer, item->rd_ptr(), sizeof(peer));
    if (ACE_Message_Block *block = item->cont())
        mbFactory::Instance().ReleaseInputBlock(block);
    item->cont(nullptr);
    peer->release();
    mbFactory::Instance().ReleaseQueueItemBlock(item);
}

} // namespace parlo

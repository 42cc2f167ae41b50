#include "net/MessageController.h"

#include "net/ClassMessager.h"
#include "net/ConnectMessager.h"
#include "net/VirovovuMessager.h"
#include "parlo/CTransactMgr.h"

namespace net {

namespace {

int g_controllers = 0;

} // namespace

MessageController::MessageController(QObject *parent)
    : QObject(parent), m_classMessager(std::make_unique<ClassMessager>()),
      m_connectMessager(std::make_unique<ConnectMessager>()), m_virovovuMessager(std::make_unique<VirovovuMessager>())
{
    m_classMessager->setController(this);
    m_connectMessager->setController(this);
    m_virovovuMessager->setController(this);
    ++g_controllers;
    parlo::InitTransactMgr();
    // A layer that could not start has no managers: nothing to register, and an enter fails at once.
    if (parlo::IConnectMgr *connect = parlo::TransactConnectMgr())
        connect->AddSink(m_connectMessager.get());
    if (parlo::IClassMgr *classes = parlo::TransactClassMgr())
        classes->AddSink(m_classMessager.get());
    if (parlo::IVirovovuMgr *board = parlo::TransactVirovovuMgr())
        board->AddSink(m_virovovuMessager.get());
}

MessageController::~MessageController()
{
    if (parlo::IConnectMgr *connect = parlo::TransactConnectMgr())
        connect->RemoveSink(m_connectMessager.get());
    if (parlo::IClassMgr *classes = parlo::TransactClassMgr())
        classes->RemoveSink(m_classMessager.get());
    if (parlo::IVirovovuMgr *board = parlo::TransactVirovovuMgr())
        board->RemoveSink(m_virovovuMessager.get());
    m_classMessager.reset();
    m_connectMessager.reset();
    m_virovovuMessager.reset();
    // Rooms in one process share the layer: released with another room's controller alive, it
    // would take that room's sinks along and leave the room deaf. The last controller stops it.
    if (--g_controllers == 0)
        parlo::ReleaseTransactMgr();
}

bool MessageController::init(RoomMessageService *service, ResponseManager *response, NotifyManager *notify)
{
    m_service = service;
    m_responseManager = response;
    m_notifyManager = notify;
    return true;
}

} // namespace net

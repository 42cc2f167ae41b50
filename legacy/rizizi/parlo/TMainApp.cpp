#include "TMainApp.h"

#include "CITalkSvc.h"
#include "ParloSettings.h"
#include "mbFactory.h"
#include "packetParser.h"

#include <ace/Init_ACE.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace parlo {

TMainApp &TMainApp::instance()
{
    // Made on first use rather than at load: a host that never asks for a service builds no tasks.
    static TMainApp app;
    return app;
}

// The singletons the threads use are made first, so they outlive this object at exit.
TMainApp::TMainApp()
{
    mbFactory::Instance();
    packetParser::instance();
    ParloSettings::instance();
}

TMainApp::~TMainApp()
{
    for (CITalkSvc *service : m_services)
        delete service;
    m_services.clear();
    stop();
}

int TMainApp::start()
{
    if (m_started)
        return 0;
    m_started = true;
    // One more user of ACE: its object manager is set up on the first.
    ACE::init();
    openLog("italk_svc");
    m_input.start();
    m_parse.start();
    return 0;
}

int TMainApp::stop()
{
    if (!m_started)
        return 0;
    m_started = false;
    // The frames posted just before (a class leave, the logout) get a second to go out: the
    // input thread drops what is still queued when its loop ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    m_input.stop();
    m_parse.stop();
    mbFactory::Instance().ClearAll();
    closeLog();
    return 0;
}

ITalkSvcApi::IITalkSvc *TMainApp::create()
{
    auto *service = new CITalkSvc;
    const bool first = m_services.empty();
    m_services.push_back(service);
    if (first)
        start();
    return service;
}

int TMainApp::destroy(ITalkSvcApi::IITalkSvc *service)
{
    const auto it = std::find(m_services.begin(), m_services.end(), service);
    if (it == m_services.end())
        return 0;
    CITalkSvc *ours = *it;
    m_services.erase(it);
    delete ours;
    if (m_services.empty())
        stop();
    return 1;
}

ITalkSvcApi::IITalkSvc *createTalkSvc()
{
    return TMainApp::instance().create();
}

int destroyTalkSvc(ITalkSvcApi::IITalkSvc *service)
{
    return TMainApp::instance().destroy(service);
}

} // namespace parlo

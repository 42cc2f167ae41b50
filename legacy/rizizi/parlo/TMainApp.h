#pragma once
// The library's one application object: starts the input and parsing threads with the first
// service object and stops them with the last. Stopping waits for both threads; a service still
// alive when the process ends or the library unloads is stopped before this object goes.
#include "ITalkSvc.h"
#include "TInputTask.h"
#include "TParseTask.h"
#include "TTaskLog.h"

#include <list>

namespace parlo {

class CITalkSvc;

class TMainApp : public TTaskLog
{
public:
    static TMainApp &instance();
    ~TMainApp() override;

    int start();
    int stop();
    bool started() const { return m_started; }

    ITalkSvcApi::IITalkSvc *create();
    int destroy(ITalkSvcApi::IITalkSvc *service);

    TInputTask &input() { return m_input; }
    TParseTask &parse() { return m_parse; }

private:
    TMainApp();

    bool m_started = false;
    TInputTask m_input;
    TParseTask m_parse;
    std::list<CITalkSvc *> m_services;
};

} // namespace parlo

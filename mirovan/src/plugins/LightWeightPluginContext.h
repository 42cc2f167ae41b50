#pragma once
// Plug-in context of a light-weight class (a class of an institution): it answers the board's
// room status check through the notification centre.
#include "plugins/PluginContext.h"

class LightWeightPluginContext : public PluginContext
{
    Q_OBJECT
public:
    using PluginContext::PluginContext;

    // In class (status 2): a teacher or student asks for the class start, an assistant only
    // reports the status; any other status is reported as it is.
    void checkRoomStatus(ClassEntry *entry) override;
    // No message or beach-command slots: nothing would connect them, so they would only be dead code.
};

#pragma once
// Plug-in context of an interactive lesson ("QMT", class mode 1000). Its command protocol and
// teacher-side logic are not built yet: it behaves as the default context.
#include "plugins/PluginContext.h"

class QMTPluginContext : public PluginContext
{
    Q_OBJECT
public:
    using PluginContext::PluginContext;
};

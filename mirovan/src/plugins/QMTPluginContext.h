#pragma once
// Plug-in context of an interactive lesson ("QMT").
#include "plugins/PluginContext.h"

class QMTPluginContext : public PluginContext
{
    Q_OBJECT
public:
    void onSpeakingTime(int seconds) override;
};

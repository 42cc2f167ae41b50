#pragma once
// Plug-in context of a light-weight class of an institution.
#include "plugins/PluginContext.h"

class LightWeightPluginContext : public PluginContext
{
    Q_OBJECT
public:
    void onSpeakingTime(int seconds) override;
};

#include "plugins/PluginContext.h"

void PluginContext::onSpeakingTime(int)
{
}

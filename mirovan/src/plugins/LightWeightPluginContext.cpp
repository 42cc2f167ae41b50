#include "plugins/LightWeightPluginContext.h"

void LightWeightPluginContext::onSpeakingTime(int)
{
}

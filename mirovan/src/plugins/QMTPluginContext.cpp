#include "plugins/QMTPluginContext.h"

void QMTPluginContext::onSpeakingTime(int)
{
}

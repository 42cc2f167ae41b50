/*
 * Stores the flag before emitting, so slots reading isEnabled() see the new value.
 */
#include "controller/connectstatehandler/CommandController.h"

void CommandController::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit signal_enabledChanged(enabled);
}

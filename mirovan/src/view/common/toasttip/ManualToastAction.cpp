/*
 * Holds the shown flag of a manual toast and announces its closing; setShown raises the flag
 * silently.
 */
#include "view/common/toasttip/ManualToastAction.h"

ManualToastAction::ManualToastAction(const QString &key, const QString &buttonText)
    : key_(key)
    , buttonText_(buttonText)
{
}

QString ManualToastAction::key() const
{
    return key_;
}

QString ManualToastAction::buttonText() const
{
    return buttonText_;
}

bool ManualToastAction::isShown() const
{
    return shown_;
}

void ManualToastAction::setShown()
{
    shown_ = true;
}

void ManualToastAction::close()
{
    // Cleared before the signal, so a directly connected slot already reads isShown as false.
    shown_ = false;
    emit signal_close(this);
}

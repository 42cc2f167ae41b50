/*
 * Applies the shared rule to bytes, copying unchanged text whole.
 */
#include "logtext/LoggedText.h"

std::string loggedMessage(std::string_view message)
{
    if (logtext::loggedAsItStands(message.data(), message.size()))
        return std::string(message);
    return logtext::loggedUnits(message.data(), message.size());
}

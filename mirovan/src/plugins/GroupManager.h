#pragma once
// Groups of a large group class.
#include "utils/SafeSingleton.h"

#include <QObject>

class GroupManager : public QObject, public SafeSingleton<GroupManager>
{
    Q_OBJECT
public:
    // Drops every group; called when the signed-in user goes away.
    void reset();

private:
    friend class SafeSingleton<GroupManager>;
    GroupManager() = default;
};

#pragma once
// Per-user device settings of the device test and settings views.
#include "utils/SafeSingleton.h"

#include <QObject>

class SetupManager : public QObject, public SafeSingleton<SetupManager>
{
    Q_OBJECT
public:
    // The saved flags "setup_mirror_on" and "setup_mirror_student_on".
    bool isMirrorOn() const;
    bool isStudentMirrorOn() const;

private:
    friend class SafeSingleton<SetupManager>;
    SetupManager() = default;
};

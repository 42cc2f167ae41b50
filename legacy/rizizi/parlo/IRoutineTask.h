#pragma once
// Hooks the connection manager calls at connection milestones; no manager overrides them.
namespace parlo {

class IRoutineTask
{
public:
    virtual ~IRoutineTask() = default;
    virtual int OnAccConnected() { return 0; }
    virtual int OnLoggedIn() { return 0; }
    virtual int OnLoginFinished() { return 0; }
    virtual int OnLoggedOut() { return 0; }
    virtual int OnRoutine(int) { return 0; }
};

} // namespace parlo

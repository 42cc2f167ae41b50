#pragma once
// Base of the views that an area's global manager binds (the drawing widget).
class GlobalManager;

class IBaseView
{
public:
    virtual ~IBaseView() = default;
    virtual void attachManager(GlobalManager *manager) { m_globalManager = manager; }
    GlobalManager *globalManager() const { return m_globalManager; }

protected:
    GlobalManager *m_globalManager = nullptr; // not owned
};

#pragma once
// Base of the managers that one drawing area's global manager holds (view manager, page manager).
#include <QObject>

class GlobalManager;

class IManager : public QObject
{
    Q_OBJECT
public:
    explicit IManager(QObject *parent = nullptr) : QObject(parent) {}

    virtual void setGlobalManager(GlobalManager *manager) { m_globalManager = manager; }
    // Called when the area is torn down.
    virtual void releaseResources() {}
    virtual GlobalManager *getGlobalManager() { return m_globalManager; }

protected:
    GlobalManager *m_globalManager = nullptr; // not owned
};

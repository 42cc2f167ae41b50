#pragma once
// Chooses and drives the class recorder. Recording is not wired yet; the manager only keeps its
// life-cycle contract for start-up and shutdown.
#include <QObject>

class RecordManager : public QObject
{
    Q_OBJECT
public:
    static RecordManager *instance();
    void destroy();

private:
    RecordManager() = default;
    bool m_initialized = false;
};

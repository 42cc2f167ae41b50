#pragma once
// Chooses and drives the class recorder. Recording is not wired yet: nothing initialises the
// manager, so its shutdown has nothing to undo.
#include <QObject>

class RecordManager : public QObject
{
    Q_OBJECT
public:
    static RecordManager *instance();
    void destroy();

private:
    RecordManager() = default;
};

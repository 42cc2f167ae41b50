#pragma once
// Stops the log, report and media services in a fixed order while the event loop ends.
#include <QObject>

class AppExitListener : public QObject
{
    Q_OBJECT
public slots:
    void onAppExit();
};

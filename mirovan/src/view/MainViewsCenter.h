#pragma once
// Process-wide access point to the views of the current classroom page; it lives from start-up
// to shutdown.
#include <QObject>

class MainViewsCenter : public QObject
{
    Q_OBJECT
public:
    // create() makes the single instance once; destroy() deletes it. Main thread only.
    static void create();
    static void destroy();
    static MainViewsCenter *instance();

private:
    MainViewsCenter() = default;
};

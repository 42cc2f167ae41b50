#include "view/MainViewsCenter.h"

namespace {
MainViewsCenter *g_mainViewsCenter = nullptr;
}

void MainViewsCenter::create()
{
    if (!g_mainViewsCenter)
        g_mainViewsCenter = new MainViewsCenter;
}

void MainViewsCenter::destroy()
{
    delete g_mainViewsCenter;
    g_mainViewsCenter = nullptr;
}

MainViewsCenter *MainViewsCenter::instance()
{
    return g_mainViewsCenter;
}

/*
 * Looks up the parts of the current classroom page on demand and keeps no pointer to them. Apart
 * from mainWindow(), the getters pass through classRoomPage(), directly or by way of classBoard(),
 * so one flag set by attachViews() and cleared by detachViews() opens or shuts them together.
 * Callers must expect null, also from instance() before create() and after destroy().
 */
#include "view/MainViewsCenter.h"

#include "view/ClassRoomPage.h"
#include "view/MainWindow.h"
#include "view/classboard/ClassBoard.h"
#include "view/headview/RyClassBoardHeaderBar.h"

#include <QDebug>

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
    // Deleting null does nothing, so a call without create() or a second call is harmless; the
    // reset lets create() make a new instance.
    delete g_mainViewsCenter;
    g_mainViewsCenter = nullptr;
}

MainViewsCenter *MainViewsCenter::instance()
{
    return g_mainViewsCenter;
}

void MainViewsCenter::attachViews()
{
    qDebug() << "MainViewsCenter::attachViews";
    attached_ = true;
}

void MainViewsCenter::detachViews()
{
    qDebug() << "MainViewsCenter::detachViews";
    attached_ = false;
}

MainWindow *MainViewsCenter::mainWindow() const
{
    return MainWindow::instance();
}

ClassRoomPage *MainViewsCenter::classRoomPage() const
{
    MainWindow *window = MainWindow::instance();
    // While detached this is null even if the window still holds its page.
    return attached_ && window ? window->classRoomPage() : nullptr;
}

ClassBoard *MainViewsCenter::classBoard() const
{
    ClassRoomPage *page = classRoomPage();
    return page ? page->classBoard() : nullptr;
}

QWidget *MainViewsCenter::headerBar() const
{
    ClassRoomPage *page = classRoomPage();
    return page ? page->headerBar() : nullptr;
}

ActorsPreviewFrame *MainViewsCenter::previewContainer() const
{
    ClassRoomPage *page = classRoomPage();
    return page ? page->actorsPreviewFrame() : nullptr;
}

ExploreFrame *MainViewsCenter::exploreFrame() const
{
    ClassRoomPage *page = classRoomPage();
    return page ? page->exploreFrame() : nullptr;
}

FloatExploreFrame *MainViewsCenter::floatExploreFrame() const
{
    ClassRoomPage *page = classRoomPage();
    return page ? page->floatExploreFrame() : nullptr;
}

QWidget *MainViewsCenter::virovovuFrame() const
{
    ClassBoard *board = classBoard();
    return board ? board->virovovuFrame() : nullptr;
}

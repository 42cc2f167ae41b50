/*
 * Resolves classroom views at the moment of each call instead of storing them, so a caller gets
 * the views of the page that exists then. Most come from MainViewsCenter, while the main window
 * and its floating layer come from MainWindow. A missing singleton yields null, and closing a
 * dialog then does nothing.
 */
#include "view/gather/GatherHost.h"

#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/classboard/ClassBoard.h"
#include "view/exploreframe/FloatExploreFrame.h"

GatherHost::~GatherHost() = default;

namespace {
const MainViewsCenter *views()
{
    return MainViewsCenter::instance();
}
} // namespace

ClassRoomGatherHost::ClassRoomGatherHost(std::function<void(bool)> boardContent)
    : boardContent_(std::move(boardContent))
{
}

QWidget *ClassRoomGatherHost::mainWindow() const
{
    return MainWindow::instance();
}

QWidget *ClassRoomGatherHost::classBoard() const
{
    return views() ? views()->classBoard() : nullptr;
}

QWidget *ClassRoomGatherHost::headerBar() const
{
    return views() ? views()->headerBar() : nullptr;
}

ActorsPreviewFrame *ClassRoomGatherHost::seatContainer() const
{
    return views() ? views()->previewContainer() : nullptr;
}

QWidget *ClassRoomGatherHost::floatExploreFrame() const
{
    return views() ? views()->floatExploreFrame() : nullptr;
}

QWidget *ClassRoomGatherHost::transparentLayer() const
{
    MainWindow *window = MainWindow::instance();
    return window ? window->hostWidget() : nullptr;
}

// Hiding and recovering share one callback, told apart by its argument; an empty callback leaves
// the content as it is.
void ClassRoomGatherHost::hideBoardContent()
{
    if (boardContent_)
        boardContent_(true);
}

void ClassRoomGatherHost::recoverBoardContent()
{
    if (boardContent_)
        boardContent_(false);
}

void ClassRoomGatherHost::closeModalDialog()
{
    if (MainWindow *window = MainWindow::instance())
        window->closeModalDialog();
}

/*
 * Answers which window stands for the client right now: the start page while the main window is
 * hidden and that page is visible, otherwise the main window, or null when there is none.
 */
#include "view/MainClientWindow.h"

#include "modules/cef-web-adapter/ClientWindow.h"
#include "view/MainWindow.h"
#include "view/SchedulePage.h"

namespace {

class MainClientWindow : public ClientWindow
{
public:
    QWidget *shownWindow() const override
    {
        MainWindow *window = MainWindow::instance();
        if (!window)
            return nullptr;
        if (window->isHidden() && window->startPage() && window->startPage()->isVisible())
            return window->startPage();
        return window;
    }
};

} // namespace

ClientWindow *mainClientWindow()
{
    static MainClientWindow window;
    return &window;
}

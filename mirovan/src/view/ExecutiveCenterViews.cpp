/*
 * Implements the center's view interface over one main window, so the center asks for its widgets
 * through Views alone.
 */
#include "view/ExecutiveCenterViews.h"

#include "controller/classroomexecutivecenter/ClassRoomExecutiveCenter.h"
#include "view/classreward/RewardPopViewRight.h"
#include "view/MainWindow.h"

namespace {

class ExecutiveCenterViews final : public ClassRoomExecutiveCenter::Views
{
public:
    explicit ExecutiveCenterViews(MainWindow *window) : Views(window), window_(window) {}

    QWidget *tipWindow() const override { return window_; }
    QWidget *createRewardPopup() const override
    {
        // Each call makes a new pop-up and runs initUI() on it first, so the caller receives one
        // already built.
        auto *popup = new RewardPopViewRight(window_);
        popup->initUI();
        return popup;
    }

private:
    MainWindow *window_;
};

} // namespace

void handExecutiveCenterViews(MainWindow *window)
{
    ClassRoomExecutiveCenter::instance()->setViews(new ExecutiveCenterViews(window));
}

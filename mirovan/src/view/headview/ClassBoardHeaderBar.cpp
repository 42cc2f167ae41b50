/*
 * Handles minimising the window and leaving the class, each of which ends in a NotificationCenter
 * signal that others act on. Leaving goes through exitClassRoom, which decides whether the user
 * must be asked first, and then through leaveClass, which turns the class commands off before it
 * sends the request.
 */
#include "view/headview/ClassBoardHeaderBar.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/connectstatehandler/CommandController.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"

#include <QDebug>
#include <QPointer>

ClassBoardHeaderBar::ClassBoardHeaderBar(QWidget *parent)
    : DoubleClickableFrame(parent)
{
}

QWidget *ClassBoardHeaderBar::networkStatusButton()
{
    return nullptr;
}

ClassBoardActionFrame *ClassBoardHeaderBar::actionFrame()
{
    // Callers have to allow for null, which a bar that does not override this hands out.
    return nullptr;
}

void ClassBoardHeaderBar::slot_minimumSize()
{
    const ClassEntry *entry = ClientContext::instance()->getCurrentClass();
    // Only status 2 counts as being in class; without a current class the report says "false".
    const bool inClass = entry && entry->getStatus() == 2;
    // The user-operation entry keeps module "common", code "45" and sub-option "app_background";
    // reportKeyTipWithParams here takes a channel first and would file the tip under another module.
    reportUserOpt(QStringLiteral("common"), QStringLiteral("45"), QStringLiteral("app_background"),
                  {{QStringLiteral("in_classroom"), inClass ? QStringLiteral("true") : QStringLiteral("false")}},
                  QStringLiteral("lmv_minimized_click"));
    SensorsReportManager::instance()->track(QStringLiteral("PC_Minimize_Click"));
    emit NotificationCenter::instance()->signal_minimize();
}

void ClassBoardHeaderBar::exitClassRoom()
{
    qInfo() << "ClassBoardHeaderBar::exitClassRoom";
    // Disabled before the question opens, so that a second click cannot start another exit. Only a
    // declined question enables the bar again.
    setEnabled(false);
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context->getCurrentClass();
    const User *user = context->getCurrentUser();
    // A missing user is asked just like a student; without a running class nobody is asked.
    if (entry && entry->getStatus() == 2 && !(user && user->isAssistant())) {
        const QPointer<ClassBoardHeaderBar> self = this;
        const bool leave = popInquiryDlg(UISettings::instance()->getString(QStringLiteral("studentleaveclassroomtip")),
                                         QString(), MainWindow::instance());
        // The bar went with the classroom page while the user was asked: the class is left.
        if (!self)
            return;
        if (!leave) {
            setEnabled(true);
            return;
        }
    }
    leaveClass();
}

void ClassBoardHeaderBar::leaveClass()
{
    ClientContext *context = ClientContext::instance();
    // Without a class controller only this step is skipped, and the leave request still goes out.
    if (ClassController *controller = context->getClassController())
        controller->getCommandController()->setEnabled(false);
    emit NotificationCenter::instance()->signal_leaveRoom(context->getCurrentClass(), LeaveFromNormal);
}

/*
 * Builds the classroom's header bar and keeps its title, clock and start button in step with the
 * class. setup() creates the widgets once, and the methods that use the status frame need it to
 * have run. After that the class events pass a ClassEntry through the status frame and
 * updateStartButtonStatus(), which derives the button's look from the entry's status alone. Clicks
 * go the other way: toggleClass() only emits signal_toggleClass, and the button stays disabled
 * until a result or class event comes back. The start button exists only for teachers, so code
 * that touches it checks for null first.
 */
#include "view/headview/RyClassBoardHeaderBar.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/dialog/ConfirmDialog.h"
#include "view/headview/ClassStatusFrame.h"
#include "view/headview/ClickableQLabel.h"
#include "view/headview/RYClassInfoPopupView.h"
#include "view/headview/RyClassBoardActionFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString text(const char *key)
{
    return UISettings::instance()->getString(QString::fromLatin1(key));
}

void track(const char *event)
{
    SensorsReportManager::instance()->track(QString::fromLatin1(event));
}

// Takes the role test as a member function pointer, as in currentUserIs(&User::isTeacher), so that
// the null check stands in one place. With no current user every role test is false.
bool currentUserIs(bool (User::*role)() const)
{
    const User *user = ClientContext::instance()->getCurrentUser();
    return user && (user->*role)();
}

// The 14-pixel font of the label's style sheet applies only once the label is polished; measured
// before that, in the default font, the name is cut or padded.
void fitLabelToText(QLabel *label)
{
    label->ensurePolished();
    label->setFixedWidth(label->fontMetrics().horizontalAdvance(label->text()));
}

// Gives 0 when there is no current class. The callers compare with 1 and 2 only, so 0 takes
// neither branch.
int currentStatus()
{
    const ClassEntry *entry = ClientContext::instance()->getCurrentClass();
    return entry ? entry->getStatus() : 0;
}

} // namespace

RyClassBoardHeaderBar::RyClassBoardHeaderBar(QWidget *parent)
    : ClassBoardHeaderBar(parent)
{
}

// Null until setup() has stored the action frame, so callers have to check the result.
QWidget *RyClassBoardHeaderBar::networkStatusButton()
{
    return actionFrame_ ? actionFrame_->networkStatusButton() : nullptr;
}

// Users without a start button get (0, 0), which looks the same as a real position in the screen's
// corner.
QPoint RyClassBoardHeaderBar::startButtonPosition()
{
    if (!startButton_)
        return QPoint(0, 0);
    // The button's own top-left corner on the screen, where the big start button shrinks to:
    // mapping its pos() as well would count its offset in the container twice.
    return startButton_->mapToGlobal(QPoint(0, 0));
}

ClassBoardActionFrame *RyClassBoardHeaderBar::actionFrame()
{
    return actionFrame_;
}

// Has to run before the other class calls, since it creates the status frame they use without a
// check. The row is filled from left to right, so the order of the addWidget() and addSpacing()
// calls is the order on screen.
void RyClassBoardHeaderBar::setup()
{
    setObjectName(QStringLiteral("ryClassBoardHeaderBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(UISettings::instance()->getBackground(QStringLiteral("headerBarFrame")));
    setFixedHeight(44);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    outer->addLayout(row);

    row->addSpacing(10);
    // The action frame is made first although it is placed near the right end, because its
    // createToolButton() also makes the course info, minimize and exit buttons. Adding those to
    // the row makes them children of the bar, not of the frame.
    auto *frame = new RyClassBoardActionFrame(this);
    frame->setup();
    QToolButton *courseInfo = frame->createToolButton(QStringLiteral("courseInfoButton"), QStringLiteral("courseInfo"),
                                                      QStringLiteral("icon_ry_courseinfo"),
                                                      QStringLiteral("icon_ry_courseinfo_hover"),
                                                      QStringLiteral("headerbar/icon_ry_courseinfo_press"));
    courseInfo->setFocusPolicy(Qt::NoFocus);
    connect(courseInfo, &QToolButton::clicked, this, &RyClassBoardHeaderBar::slot_courseInfo);
    row->addWidget(courseInfo);
    row->addSpacing(6);

    auto *name = new ClickableQLabel(this);
    name->setObjectName(QStringLiteral("classNameLabel"));
    name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The title and id come from the launch URL: never rich text.
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(
        QStringLiteral("QLabel{color:rgba(255, 255, 255, 50%);font-size:14px;} QToolTip{background-color:white;color:black;}"));
    name->setText(text("maintitle"));
    fitLabelToText(name);
    name->setAlignment(Qt::AlignLeft);
    name->setToolTip(text("clickToCopyCourseID"));
    connect(name, &ClickableQLabel::clicked, this, &RyClassBoardHeaderBar::slot_classNameLabelClicked);
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addStretch(1);

    statusFrame_ = new ClassStatusFrame(this);
    statusFrame_->setObjectName(QStringLiteral("classStatusFrameInHeaderBar"));
    statusFrame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    statusFrame_->setRecordingDotVisible(false);
    row->addWidget(statusFrame_, 0, Qt::AlignVCenter);
    row->addSpacing(20);

    // For other users startButton_ and startButtonContainer_ stay null. The container holds the
    // button together with its 10-pixel gap, so hiding the container removes both from the row.
    if (currentUserIs(&User::isTeacher)) {
        startButtonContainer_ = new QFrame(this);
        startButtonContainer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto *containerLayout = new QHBoxLayout(startButtonContainer_);
        containerLayout->setContentsMargins(0, 0, 0, 0);
        containerLayout->setSpacing(0);
        startButton_ = new QPushButton(startButtonContainer_);
        startButton_->setObjectName(QStringLiteral("startButton"));
        startButton_->setFocusPolicy(Qt::NoFocus);
        startButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The height of 28 goes with the 14-pixel border radius in SetClassBtnSheet(): half the
        // height gives fully round ends. Change the two together.
        startButton_->setFixedSize(70, 28);
        startButton_->setText(text("startClass"));
        SetClassBtnSheet(true);
        containerLayout->addWidget(startButton_, 0, Qt::AlignVCenter);
        containerLayout->addSpacing(10);
        connect(startButton_, &QPushButton::clicked, this, &RyClassBoardHeaderBar::toggleClass);
        row->addWidget(startButtonContainer_, 0, Qt::AlignVCenter);
    }

    row->addSpacing(20);
    actionFrame_ = frame;
    row->addWidget(actionFrame_);

    QToolButton *minimize = frame->createToolButton(QStringLiteral("minimizeButton"), QStringLiteral("minimize"),
                                                    QStringLiteral("icon_ry_minimize"),
                                                    QStringLiteral("icon_ry_minimize_hover"),
                                                    QStringLiteral("headerbar/icon_ry_minimize_press"));
    minimize->setFocusPolicy(Qt::NoFocus);
    connect(minimize, &QToolButton::clicked, this, &RyClassBoardHeaderBar::slot_minimumSize);
    row->addWidget(minimize);
    row->addSpacing(20);

    QToolButton *exit = frame->createToolButton(QStringLiteral("exitClassRoomButton"), QStringLiteral("exitClassRoom"),
                                                QStringLiteral("icon_ry_exit_classroom"),
                                                QStringLiteral("icon_ry_exit_classroom_hover"),
                                                QStringLiteral("headerbar/icon_ry_exit_classroom_press"));
    exit->setFocusPolicy(Qt::NoFocus);
    connect(exit, &QToolButton::clicked, this, &RyClassBoardHeaderBar::exitClassRoom);
    row->addWidget(exit);
    row->addSpacing(10);

    // The toggle result leads back to updateStartButtonStatus(), which enables the button that
    // toggleClass() disabled. The centre button's click enters the same toggleClass() as the
    // button in this bar.
    connect(NotificationCenter::instance(), &NotificationCenter::signal_toggleClassResult, this,
            &RyClassBoardHeaderBar::updateStartButtonStatus);
    connect(NotificationCenter::instance(), &NotificationCenter::signal_CenterClassBtnClicked, this,
            &RyClassBoardHeaderBar::toggleClass);
    ClassBoardActionFrame::followClassCommands(this);
}

void RyClassBoardHeaderBar::resetup() {}

// Leaves the start button disabled with its start look. The next updateStartButtonStatus() enables
// it again and decides whether its container shows.
void RyClassBoardHeaderBar::reset()
{
    statusFrame_->reset();
    if (startButton_) {
        startButton_->setText(text("startClass"));
        startButton_->setEnabled(false);
        SetClassBtnSheet(true);
    }
    statusFrame_->setRecordingDotVisible(false);
}

// Finds the title label by the object name given in setup(), so the two strings must stay equal. A
// null entry empties both the label and the id that a click on the label copies.
void RyClassBoardHeaderBar::setCurrentClass(const ClassEntry *classEntry)
{
    auto *label = findChild<ClickableQLabel *>(QStringLiteral("classNameLabel"));
    if (!label)
        return;
    if (!classEntry) {
        label->setText(QString());
        classId_.clear();
        return;
    }
    classId_ = classEntry->getId();
    QString title = classEntry->getTitle();
    // The limit counts UTF-16 units of the title alone; the dots and the id are added on top. In
    // English a title of 50 units stays whole, and one of 60 becomes its first 50 and three dots,
    // or its first 49 if the unit at index 49 opens a surrogate pair.
    const int limit = ClientContext::instance()->getLanguage() == QLatin1String("en") ? 50 : 22;
    if (title.size() > limit) {
        // A cut inside a surrogate pair would leave half a character on screen.
        const int cut = title.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
        title = title.left(cut) + QStringLiteral("...");
    }
    label->setText(title + QStringLiteral(" (ID: ") + classId_ + QStringLiteral(") "));
    // The label has a fixed width, so it must be measured again after each new text.
    fitLabelToText(label);
    updateClassStatusLabel(classEntry);
}

// Despite its name it changes no label: it only writes the text for the status to the log.
// Statuses other than 2, 3 and 4 are logged as waiting.
void RyClassBoardHeaderBar::updateClassStatusLabel(const ClassEntry *classEntry)
{
    if (!classEntry)
        return;
    const char *key = "classwaiting";
    switch (classEntry->getStatus()) {
    case 2:
        key = "classongoing";
        break;
    case 3:
        key = "classfinished";
        break;
    case 4:
        key = "classexpire";
        break;
    default:
        break;
    }
    qInfo().noquote() << QStringLiteral("RyClassBoardHeaderBar::updateClassStateLabel:") + text(key);
}

void RyClassBoardHeaderBar::classStarted(const ClassEntry *classEntry)
{
    statusFrame_->startClock(classEntry);
    updateClassStatusLabel(classEntry);
    updateStartButtonStatus(classEntry, 0);
}

void RyClassBoardHeaderBar::classEnd(const ClassEntry *classEntry)
{
    statusFrame_->stopClock(classEntry);
    updateClassStatusLabel(classEntry);
    updateStartButtonStatus(classEntry, 0);
    statusFrame_->setRecordingDotVisible(false);
}

void RyClassBoardHeaderBar::classStatusUpdated(const ClassEntry *classEntry)
{
    statusFrame_->updateVisibility(classEntry);
    updateClassStatusLabel(classEntry);
    // An entry that is already at status 2 starts the clock here as well, so a class that was
    // running when the user came in does not depend on classStarted().
    if (classEntry && classEntry->getStatus() == 2)
        statusFrame_->startClock(classEntry);
    updateStartButtonStatus(classEntry, 0);
}

void RyClassBoardHeaderBar::setRecording(bool recording)
{
    if (recording)
        statusFrame_->showRecording();
    else
        statusFrame_->hideRecording();
}

// The second argument, the result code of a toggle, is ignored. If a start fails and the entry is
// still at status 1, the button comes back enabled with the start text; at status 2 it offers to
// end the class. A null entry counts as status 0 and hides the container.
void RyClassBoardHeaderBar::updateStartButtonStatus(const ClassEntry *classEntry, int)
{
    if (!startButton_)
        return;
    const int status = classEntry ? classEntry->getStatus() : 0;
    startButton_->setEnabled(true);
    startButtonContainer_->show();
    switch (status) {
    case 2:
        startButton_->setText(text("endClass"));
        SetClassBtnSheet(false);
        break;
    case 1:
        startButton_->setText(text("startClass"));
        SetClassBtnSheet(true);
        break;
    // The text and colours are set although the container is hidden at once; the next status 1 or
    // 2 sets them anew and shows it.
    case 3:
        startButton_->setText(text("endClass"));
        SetClassBtnSheet(false);
        startButtonContainer_->hide();
        break;
    default:
        startButtonContainer_->hide();
        break;
    }
}

// Row 1 holds the colours for starting and row 0 those for ending, each in the order normal,
// hover, pressed, disabled. The disabled rule comes last in the sheet so that it wins over hover
// when both states apply.
void RyClassBoardHeaderBar::SetClassBtnSheet(bool bStartClass)
{
    if (!startButton_)
        return;
    const char *colours[2][4] = {{"rgba(87,93,123,1)", "rgba(100,107,141,1)", "rgba(76,81,107,1)", "rgba(87,93,123,0.5)"},
                                 {"rgba(82,128,251,1)", "rgba(109,149,255,1)", "rgba(70,109,214,1)", "rgba(82,128,251,0.5)"}};
    const auto &c = colours[bStartClass ? 1 : 0];
    startButton_->setStyleSheet(
        QStringLiteral("QPushButton{background-color:%1;border-radius:14px;color:white;font-size:14px;}"
                       "QPushButton:hover{background-color:%2;}QPushButton:pressed{background-color:%3;}"
                       "QPushButton:disabled{background-color:%4;}")
            .arg(QLatin1String(c[0]), QLatin1String(c[1]), QLatin1String(c[2]), QLatin1String(c[3])));
}

void RyClassBoardHeaderBar::toggleClass()
{
    qInfo() << "RyClassBoardHeaderBar::toggleClass";
    // Disabled before the signal goes out, so a second click cannot send another toggle while the
    // first is under way. updateStartButtonStatus() enables it again.
    if (startButton_)
        startButton_->setEnabled(false);
    const int status = currentStatus();
    // Only the report depends on the status and on who called: the sender is the notification
    // centre for the centre button and the start button for a click in this bar. The signal is
    // emitted for other statuses too, without a report.
    if (status == 1)
        track(sender() == NotificationCenter::instance() ? "PC_Start_Click" : "PC_Start_Click_Top");
    else if (status == 2)
        track("PC_End_Click");
    emit signal_toggleClass();
}

void RyClassBoardHeaderBar::slot_classNameLabelClicked()
{
    QApplication::clipboard()->setText(classId_);
    showToast(AutoCloseToast, QStringLiteral("copy"), 5000);
}

// Works only as the slot of a button, since sender() supplies the widget below which the popup is
// shown.
void RyClassBoardHeaderBar::slot_courseInfo()
{
    auto *popup = new RYClassInfoPopupView(MainWindow::instance());
    popup->initUi();
    popup->showBelow(qobject_cast<QWidget *>(sender()));
}

// Only a teacher gets past the first check; others take the base class's way out. A teacher who is
// not also an assistant is asked first while the class runs. Ending the class or cancelling keeps
// the user in the room, and the remaining answer leaves without ending it.
void RyClassBoardHeaderBar::exitClassRoom()
{
    qInfo() << "RyClassBoardHeaderBar::exitClassRoom";
    if (!currentUserIs(&User::isTeacher)) {
        ClassBoardHeaderBar::exitClassRoom();
        return;
    }
    track("PC_Close_Click");
    // The whole bar is disabled so that neither exit nor start can be clicked again while the
    // question is open. Only the two answers that stay in the room enable it again.
    setEnabled(false);
    if (currentStatus() == 2 && !currentUserIs(&User::isAssistant)) {
        ConfirmDialog *dialog = ConfirmDialog::create(this, ConfirmDialog::InquiryKind, true,
                                                      {text("endClassButtonText")}, {QStringLiteral("endclass")});
        dialog->setText(text("leaveclassroomtip"));
        dialog->setOkButtonText(text("exitClassroomButtonText"));
        // A question that cannot show yet waits for the open dialog instead of counting as OK.
        const QPointer<RyClassBoardHeaderBar> self = this;
        dialog->execWaiting();
        // The bar and its question went with the classroom page meanwhile: the class is left.
        if (!self)
            return;
        const bool endClass = dialog->isResult(QStringLiteral("endclass"));
        const bool cancel = dialog->isResult(QStringLiteral("cancel"));
        dialog->deleteLater();
        if (endClass || cancel) {
            track(endClass ? "PC_Close_End_Click" : "PC_Close_Cancel_Click");
            // Emits the signal directly instead of calling toggleClass(), so the start button is
            // not disabled and PC_End_Click is not reported on top of PC_Close_End_Click.
            if (endClass)
                emit signal_toggleClass();
            setEnabled(true);
            return;
        }
    }
    track("PC_Close_Continued_Click");
    leaveClass();
}

void RyClassBoardHeaderBar::enterEvent(QEvent *event)
{
    ClassBoardHeaderBar::enterEvent(event);
    setCursor(Qt::ArrowCursor);
}

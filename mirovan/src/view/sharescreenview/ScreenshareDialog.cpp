/*
 * Lets the user choose between sharing the full screen and sharing an area, with an optional check
 * box for the computer's sound. Each choice is a thumbnail button, and every change of choice goes
 * through select(), which keeps exactly one of them checked. The constructor builds all widgets
 * and selects the first thumbnail; setSelection can then preset another choice before exec() runs.
 * exec() registers the dialog with the main window for as long as it is open. Its result says
 * whether the user started or cancelled, and the getters then report the choice.
 */
#include "view/sharescreenview/ScreenshareDialog.h"

#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
// These object names are also the keys of the choice: setSelection finds a thumbnail by them and
// isFullScreen compares against them.
const char kFullScreenName[] = "fullscreen_objname";
const char kAreaName[] = "areascreen_objname";

QString uiText(const QString &key)
{
    return UISettings::instance()->getString(key);
}

QString shareImage(const QString &name)
{
    return QStringLiteral(":/icon/images/screenshare/%1.png").arg(name);
}
} // namespace

// Stacks an icon label over a text label inside the button, with stretches that spread the spare
// height evenly around them.
ScreenshareThumbnaiButton::ScreenshareThumbnaiButton(QWidget *parent)
    : QToolButton(parent)
    , iconLabel_(new QLabel(this))
    , textLabel_(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    iconLabel_->setAttribute(Qt::WA_TranslucentBackground);
    iconLabel_->setFixedSize(170, 50);
    iconLabel_->setAlignment(Qt::AlignCenter);
    layout->addWidget(iconLabel_, 0, Qt::AlignCenter);
    layout->addStretch();
    textLabel_->setAttribute(Qt::WA_TranslucentBackground);
    textLabel_->setFixedSize(170, 30);
    textLabel_->setAlignment(Qt::AlignCenter);
    layout->addWidget(textLabel_, 0, Qt::AlignCenter);
    layout->addStretch();
    setStyleSheet(QStringLiteral(
        "QToolButton:hover{background-color:rgba(40,42,51,40%);}QToolButton "
        "{background-color:rgba(255,255,255,5%);border-radius:4px;}QToolButton:checked{background-color:rgba(82, "
        "128, 251, 0.1);border:1px solid #5280FB;}QToolButton:pressed{background-color:rgba(40,42,51,85%);}"
        "QToolTip{background-color:white;color:black;}"));
    // Gives the text its colour for the initial unchecked state. No icon paths are known yet, so
    // the first picture comes from setIcons.
    setChecked(isChecked());
}

// Shows the unchecked picture at once, so it belongs before the button is first checked, as
// createThumbnail and the later select() do it.
void ScreenshareThumbnaiButton::setIcons(const QString &uncheckedPath, const QString &checkedPath)
{
    uncheckedPath_ = uncheckedPath;
    checkedPath_ = checkedPath;
    shownIcon_ = uncheckedPath;
    iconLabel_->setPixmap(QPixmap(uncheckedPath));
}

void ScreenshareThumbnaiButton::setText(const QString &text)
{
    textLabel_->setText(text);
}

// The base class method is not virtual, so this one only hides it: a call through a QToolButton
// pointer, or Qt's own toggling on a click, changes the state without the icon and text colour.
// select() therefore calls it through the derived type.
void ScreenshareThumbnaiButton::setChecked(bool checked)
{
    shownIcon_ = checked ? checkedPath_ : uncheckedPath_;
    iconLabel_->setPixmap(QPixmap(shownIcon_));
    textLabel_->setStyleSheet(checked ? QStringLiteral("color:rgb(255,255,255)")
                                      : QStringLiteral("color:rgba(255,255,255,0.5)"));
    // Qt ignores this on a button that is not checkable, so setCheckable(true) must come earlier.
    QAbstractButton::setChecked(checked);
}

// The parent argument is not used: the dialog is a top-level window without a parent. The child
// widgets are created in the order of their declaration in the class, so contentFrame_ has to stay
// declared before the widgets that take it as their parent.
ScreenshareDialog::ScreenshareDialog(QWidget *, bool showComputerSound)
    : QDialog(nullptr)
    , contentFrame_(new QFrame(this))
    , thumbnailFrame_(new QFrame(contentFrame_))
    , titleLabel_(new QLabel(contentFrame_))
    , closeButton_(new QToolButton(contentFrame_))
    , helpLabel_(new QLabel(contentFrame_))
    , startButton_(new QToolButton(contentFrame_))
    , showComputerSound_(showComputerSound)
{
    // Without a window frame there is no title bar, which is why the dialog has a close button of
    // its own and moves itself in the mouse handlers.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Lets the rounded corners of the content frame show what lies behind the dialog instead of a
    // filled rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(400, 274);

    contentFrame_->setFixedSize(400, 274);
    contentFrame_->setStyleSheet(QStringLiteral("background-color:#3B3F52;border-radius:8px;"));
    auto *content = new QVBoxLayout(contentFrame_);
    content->addStretch();

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    titleRow->addSpacing(20);
    titleLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    titleLabel_->setText(uiText(QStringLiteral("screenShare")));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setStyleSheet(QStringLiteral("QLabel{color:#FFFFFF;font-size:18px;font-weight:500;line-height:25px;"
                                              "background-color:transparent;align:center;border:none;}"));
    titleRow->addWidget(titleLabel_);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setFixedSize(20, 20);
    closeButton_->setStyleSheet(
        QStringLiteral("QToolButton{image:url('%1');background-color:transparent;border:none;}"
                       "QToolButton:checked,QToolButton:pressed{background-color:#282A37;}"
                       "QToolButton:hover{background-color:rgba(255,255,255,0.1);border-radius:4px;}"
                       "QToolTip{background-color:white;color:black;}")
            .arg(shareImage(QStringLiteral("close"))));
    connect(closeButton_, &QToolButton::clicked, this, &ScreenshareDialog::slot_onCancelBtnClicked);
    titleRow->addWidget(closeButton_);
    content->addLayout(titleRow);

    thumbnailFrame_->setObjectName(QStringLiteral("thumbnailFrame"));
    thumbnailFrame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *thumbRow = new QHBoxLayout(thumbnailFrame_);
    // Created first, so it is entry 0 of thumbnails_: the initial choice and the one select()
    // falls back to.
    thumbRow->addWidget(createThumbnail(QString::fromLatin1(kFullScreenName), QStringLiteral("shareFullScreen"),
                                        QStringLiteral("sharefull_unchecked"), QStringLiteral("sharefull_checked")),
                        0, Qt::AlignCenter);
    thumbRow->addWidget(createThumbnail(QString::fromLatin1(kAreaName), QStringLiteral("shareRect"),
                                        QStringLiteral("sharearea_unchecked"), QStringLiteral("sharearea_checked")),
                        0, Qt::AlignCenter);
    content->addWidget(thumbnailFrame_);
    content->addStretch();

    auto *separator = new QLabel(contentFrame_);
    separator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("background-color:rgba(255,255,255,0.15)"));
    content->addWidget(separator);
    content->addStretch();

    auto *bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->setSpacing(0);
    computerSoundBox_ = new QCheckBox(uiText(QStringLiteral("turnOnComputerVoice")), contentFrame_);
    computerSoundBox_->setObjectName(QStringLiteral("computerSoundBox"));
    computerSoundBox_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    computerSoundBox_->setStyleSheet(
        QStringLiteral("QCheckBox{color:white;font-size:12px;background-color:transparent;}"
                       "QCheckBox::indicator:unchecked{image:url('%1');}QCheckBox::indicator:checked{image:url('%2');}"
                       "QToolTip{background-color:white;color:black;}")
            .arg(shareImage(QStringLiteral("unchecked")), shareImage(QStringLiteral("checked"))));
    bottomRow->addWidget(computerSoundBox_);
    bottomRow->addSpacing(5);
    helpLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    helpLabel_->setPixmap(QPixmap(shareImage(QStringLiteral("help"))));
    helpLabel_->setToolTip(uiText(QStringLiteral("screenShareStudentHearSound")));
    bottomRow->addWidget(helpLabel_);
    bottomRow->addStretch();
    startButton_->setObjectName(QStringLiteral("startButton"));
    startButton_->setFixedSize(102, 32);
    startButton_->setText(uiText(QStringLiteral("startScreenshare")));
    startButton_->setStyleSheet(QStringLiteral(
        "QToolButton{background-color:rgba(82,128,251,1);color:white;font-size:14px;border-radius:16px;border:none;}"
        "QToolButton:hover{background-color:rgba(82,128,251,0.9);}"
        "QToolButton:pressed{background-color:rgba(82,128,251,0.8);}"));
    connect(startButton_, &QToolButton::clicked, this, &ScreenshareDialog::slot_onStartBtnClicked);
    bottomRow->addWidget(startButton_);
    content->addLayout(bottomRow);

    // Hiding does not remove the box: it starts unchecked, and isComputerSoundChecked keeps
    // reading its state even while it is not visible.
    computerSoundBox_->setVisible(showComputerSound_);
    helpLabel_->setVisible(showComputerSound_);

    // Runs after both thumbnails exist; value(0) would give null on an empty list instead of
    // failing.
    select(thumbnails_.value(0));
}

// Makes one choice, adds it to thumbnails_ and connects its click. The text key serves for both
// the label and the tool tip. The position in the list follows the order of the calls.
ScreenshareThumbnaiButton *ScreenshareDialog::createThumbnail(const QString &objectName, const QString &textKey,
                                                              const QString &uncheckedImage,
                                                              const QString &checkedImage)
{
    auto *button = new ScreenshareThumbnaiButton(thumbnailFrame_);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(170, 120);
    button->setToolTip(uiText(textKey));
    button->setCheckable(true);
    button->setIcons(shareImage(uncheckedImage), shareImage(checkedImage));
    button->setText(uiText(textKey));
    thumbnails_.append(button);
    connect(button, &QToolButton::clicked, this, &ScreenshareDialog::slot_onThumbnaiBtnClicked);
    return button;
}

// Makes the wanted button the only checked one. Null, or a button that is not one of the
// thumbnails, selects the first thumbnail, so a choice exists as long as there is any thumbnail.
void ScreenshareDialog::select(QToolButton *wanted)
{
    ScreenshareThumbnaiButton *taken = nullptr;
    for (ScreenshareThumbnaiButton *button : qAsConst(thumbnails_)) {
        // The wanted button is only remembered here and checked after the loop, when the others
        // are already off.
        if (button == wanted)
            taken = button;
        else if (button->isChecked())
            button->setChecked(false);
    }
    if (!taken && !thumbnails_.isEmpty())
        taken = thumbnails_.first();
    selectedThumbnail_ = taken;
    if (taken)
        taken->setChecked(true);
}

// Returns Rejected without showing anything if there is no main window or another modal dialog is
// open, so a caller sees the same result as after a cancel.
int ScreenshareDialog::exec()
{
    MainWindow *mainWindow = MainWindow::instance();
    if (!mainWindow || !mainWindow->hasNoModalDialog())
        return QDialog::Rejected;
    // Registered before the blocking call and cleared right after it, so the main window knows of
    // the dialog exactly while it is open.
    mainWindow->setModalDialog(this);
    const int result = QDialog::exec();
    mainWindow->setModalDialog(nullptr);
    return result;
}

bool ScreenshareDialog::isFullScreen() const
{
    // With no thumbnail selected the answer is the full screen, in line with the default choice.
    return !selectedThumbnail_ || selectedThumbnail_->objectName() == QLatin1String(kFullScreenName);
}

bool ScreenshareDialog::isComputerSoundChecked() const
{
    return computerSoundBox_ && computerSoundBox_->isChecked();
}

void ScreenshareDialog::setSelection(bool fullScreen, bool computerSound)
{
    // If no child has the name, findChild gives null and select() takes the first thumbnail, the
    // full screen.
    select(findChild<QToolButton *>(QString::fromLatin1(fullScreen ? kFullScreenName : kAreaName)));
    if (computerSoundBox_)
        computerSoundBox_->setChecked(computerSound);
}

void ScreenshareDialog::slot_onCancelBtnClicked()
{
    // Ends exec() with Rejected; the start button's slot ends it with Accepted.
    reject();
}

void ScreenshareDialog::slot_onStartBtnClicked()
{
    accept();
}

void ScreenshareDialog::slot_onThumbnaiBtnClicked()
{
    // sender() is only set while a signal is being delivered; a direct call would give null and
    // select the first thumbnail. A click on the thumbnail already chosen has just unchecked it,
    // and select() checks it again, so the choice cannot be clicked away.
    select(qobject_cast<QToolButton *>(sender()));
}

void ScreenshareDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // Kept in the dialog's own coordinates: it is the point of the dialog that should stay
        // under the pointer.
        dragOrigin_ = event->pos();
    }
    QDialog::mousePressEvent(event);
}

void ScreenshareDialog::mouseMoveEvent(QMouseEvent *event)
{
    // Moves by the pointer's distance from the grabbed point. With the dialog at (300, 200),
    // grabbed at (50, 20) and the pointer now at (60, 25), it goes to (310, 205). The pointer is
    // then at (50, 20) of the dialog again, so dragOrigin_ needs no update during the drag.
    if (dragging_)
        move(pos() + event->pos() - dragOrigin_);
    QDialog::mouseMoveEvent(event);
}

void ScreenshareDialog::mouseReleaseEvent(QMouseEvent *event)
{
    // The release of any mouse button ends the drag, not just that of the left one.
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}

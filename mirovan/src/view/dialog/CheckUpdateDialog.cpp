/*
 * Builds and runs a frameless prompt that either offers an update with its release notes or says
 * that none is needed. The constructor fixes the layout from two flags, and setUpdateInfoContent()
 * fills the notes before or while the prompt is shown. exec() first waits until no other dialog
 * registered with the main window is open, then registers this one and runs the modal loop. A
 * button press records that the user has answered and emits a signal; closing the prompt is left
 * to whoever handles that signal. Until an answer is recorded, Escape and close requests have no
 * effect.
 */
#include "view/dialog/CheckUpdateDialog.h"

#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/dialog/HideWatcher.h"

#include <QCloseEvent>
#include <QDebug>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QString text(const char *key)
{
    return UISettings::instance()->getString(QString::fromLatin1(key));
}

QPushButton *makeButton(const QString &caption, const QString &style, int width, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    // QDialog buttons are auto-default unless told otherwise, and Return would then trigger one
    // without a deliberate press.
    button->setAutoDefault(false);
    button->setAutoFillBackground(true);
    button->setStyleSheet(style);
    button->setFixedSize(width, 40);
    return button;
}

} // namespace

// The flags are independent: hasNewVersion picks the texts, the notes box and the height, while
// needCancelButton picks one wide button or two narrow ones. Without the cancel button, the main
// button is the only answer the user can give.
CheckUpdateDialog::CheckUpdateDialog(bool hasNewVersion, bool needCancelButton, QWidget *parent)
    : QDialog(parent)
    , hasNewVersion_(hasNewVersion)
    , needCancelButton_(needCancelButton)
{
    setObjectName(QStringLiteral("CheckUpdateDialog"));
    message_ = new QLabel(text(hasNewVersion ? "newVersion" : "noNeedUpdate"), this);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setStyleSheet(QStringLiteral("font-family:\"Microsoft YaHei UI\";font-size:16px;color:#333333;"));

    // Stays null when there is no new version; the column layout below tests it to choose its
    // spacing.
    QHBoxLayout *notesRow = nullptr;
    if (hasNewVersion) {
        notes_ = new QTextEdit(this);
        notes_->setReadOnly(true);
        notes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        notes_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        notes_->setFrameShape(QFrame::NoFrame);
        notes_->setFixedSize(250, 110);
        notes_->viewport()->setAutoFillBackground(false);
        notes_->setStyleSheet(QStringLiteral("font-family:\"Microsoft YaHei UI\";font-size:14px;color:#777777;"));
        notesRow = new QHBoxLayout;
        notesRow->setContentsMargins(0, 0, 0, 0);
        notesRow->setAlignment(Qt::AlignHCenter);
        // 30 + 250 + 30 fills the dialog's fixed width of 310.
        notesRow->addSpacing(30);
        notesRow->addWidget(notes_);
        notesRow->addSpacing(30);
    }

    // A lone button takes 20 + 270 + 20 = 310, the full width; a pair takes 20 + 130 + 5 + 130 +
    // 20 = 305.
    mainButton_ = makeButton(
        text(hasNewVersion ? "updateNow" : "ok"),
        QStringLiteral("QPushButton{background:#5fa2ee;font-family:\"Microsoft YaHei UI\";font-size:16px;color:#ffffff;}"
                       "QPushButton:hover{background:#84beff;color:#ffffff;}"
                       "QPushButton:pressed{background:#5088c8;color:#ffffff;}"),
        needCancelButton ? 130 : 270, this);
    mainButton_->setObjectName(QStringLiteral("updateMainButton"));
    // This names the class's own accepted(), which hides the QDialog signal of that name. It runs
    // on mouse-down, as pressed does not wait for the release.
    connect(mainButton_, &QPushButton::pressed, this, &CheckUpdateDialog::accepted);
    if (needCancelButton) {
        cancelButton_ = makeButton(
            text("notUpdate"),
            QStringLiteral("QPushButton{background:#ffffff;font-family:\"Microsoft YaHei UI\";font-size:16px;color:#999999;}"
                           "QPushButton:hover{background:#ebe6e6;color:#999999;}"
                           "QPushButton:pressed{background:#dedada;color:#999999;}"),
            130, this);
        cancelButton_->setObjectName(QStringLiteral("updateCancelButton"));
        connect(cancelButton_, &QPushButton::pressed, this, &CheckUpdateDialog::rejected);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addSpacing(20);
    buttons->addWidget(mainButton_);
    if (cancelButton_) {
        buttons->addSpacing(5);
        buttons->addWidget(cancelButton_);
    }
    buttons->addSpacing(20);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignHCenter);
    column->addSpacing(52);
    column->addWidget(message_);
    if (notesRow) {
        column->addSpacing(10);
        column->addLayout(notesRow);
        column->addSpacing(30);
    } else {
        column->addStretch(44);
    }
    column->addLayout(buttons);
    column->addSpacing(25);

    setFixedSize(310, hasNewVersion ? 274 : 180);
    setStyleSheet(QStringLiteral("QDialog{background:rgb(236, 236, 236);border:none;font-family:\"Microsoft YaHei UI\";}"));
    setAutoFillBackground(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Needs the fixed size set above. The dialog is a top-level window, so the offset is mapped to
    // screen coordinates: a 1000x700 parent and a 310x274 prompt give (346, 213) inside the
    // parent.
    if (parent) {
        const QPoint local((parent->width() - width()) / 2 + 1, (parent->height() - height()) / 2);
        move(parent->mapToGlobal(local));
    }
}

void CheckUpdateDialog::setUpdateInfoContent(const QString &content)
{
    content_ = content;
    // The notes box exists only for a new version; otherwise the text is just stored.
    if (notes_)
        notes_->setText(content);
}

void CheckUpdateDialog::accepted()
{
    // Set before emitting, so that a directly connected handler that closes the dialog gets past
    // closeEvent().
    answered_ = true;
    // The argument tells the receiver whether the user had the choice to refuse.
    if (hasNewVersion_)
        emit acceptUpdate(needCancelButton_);
    else
        emit noUpdate();
}

void CheckUpdateDialog::rejected()
{
    answered_ = true;
    emit rejectUpdate();
}

int CheckUpdateDialog::exec()
{
    // Waits rather than returning at once: an update notice is shown whenever it arrives, and the
    // owner deletes an unshown prompt, so the notice (a forced update too) would be lost until the
    // updater's next check.
    QPointer<CheckUpdateDialog> self(this);
    // Checks again after every wait, because another dialog may have been registered by the time
    // this one wakes.
    for (;;) {
        QPointer<MainWindow> mainWindow = MainWindow::instance();
        if (!mainWindow)
            return 0;
        QPointer<QDialog> open = mainWindow->modalDialog();
        // The open dialog's exec() lies below this one on the stack and cannot return while this
        // waits, so its hiding, not its unregistering, ends the wait.
        if (!HideWatcher::isOpen(open) || open == this)
            break;
        qDebug() << "CheckUpdateDialog::exec: waiting for the open dialog to close";
        QEventLoop loop;
        HideWatcher watcher(open, &loop);
        // The wait must also end if the open dialog, the main window or this prompt is destroyed,
        // or the nested loop could run on with nothing left to end it.
        connect(open, &QObject::destroyed, &loop, &QEventLoop::quit);
        connect(mainWindow, &QObject::destroyed, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
        // Tested before anything else, since the next pass compares against this and connects to
        // it.
        if (!self)
            return 0;
    }
    MainWindow::instance()->setModalDialog(this);
    // This object may be gone when the call returns, so the code after it touches no members and
    // fetches the main window afresh.
    const int result = QDialog::exec();
    // The main window deletes the prompt inside its loop: its registration is then already gone,
    // but only clearing it tells the dialogs waiting for it that it closed. A dialog registered
    // since keeps its registration.
    MainWindow *mainWindow = MainWindow::instance();
    if (mainWindow && (!mainWindow->modalDialog() || (self && mainWindow->modalDialog() == this)))
        mainWindow->setModalDialog(nullptr);
    return result;
}

void CheckUpdateDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would turn Escape into reject(), hiding the prompt without emitting rejectUpdate().
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void CheckUpdateDialog::closeEvent(QCloseEvent *event)
{
    // Refuses requests such as Alt+F4 until a button has been pressed.
    if (answered_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

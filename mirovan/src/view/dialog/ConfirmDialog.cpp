#include "view/dialog/ConfirmDialog.h"

#include "logtext/LoggedMessage.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/SchedulePage.h"
#include "view/dialog/HideWatcher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kBackground[] = ":/bkg/images/round_corner_bg_confirm_dlg.png";
// ":pressed" is spelt out: Qt drops a rule with an unknown pseudo-state, which would lose the
// pressed colours.
const char kBlueStyle[] = "QPushButton{border-radius: 6px;color:#ffffff;background:#5fa2ee;font-size:14px;} "
                          "QPushButton:hover {background:#84beff;} QPushButton:pressed {background:#5088c8;}";
const char kOutlinedStyle[] = "QPushButton{border-radius: 5px;border-width: 1px;border-style:solid;"
                              "border-color:#d9d9d9;font-size:14px;color:#333333;} "
                              "QPushButton:hover {border-color:#84beff;color:#84beff;} "
                              "QPushButton:pressed {border-color:#5088c8;color:#5088c8;}";
const char kTextStyle[] = "color:#333333;border:none;padding:0px 0px 0px 0px;font-size:14px;background:transparent";

} // namespace

ConfirmDialog *ConfirmDialog::create(QWidget *parent, int kind, bool centreOnMainWindow,
                                     const QStringList &buttonTexts, const QStringList &buttonNames)
{
    return new ConfirmDialog(parent, kind, centreOnMainWindow, buttonTexts, buttonNames);
}

ConfirmDialog::ConfirmDialog(QWidget *parent, int kind, bool centreOnMainWindow,
                             const QStringList &buttonTexts, const QStringList &buttonNames)
    : QDialog(parent)
    , kind_(kind)
    , buttonTexts_(buttonTexts)
    , buttonNames_(buttonNames)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ConfirmDialog"));
    resize(310, 180);
    setWindowTitle(QCoreApplication::translate("ConfirmDialog", "Dialog"));
    QMetaObject::connectSlotsByName(this);

    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    background_.load(QString::fromLatin1(kBackground));

    const bool hasFurther = !buttonTexts_.isEmpty() && !buttonNames_.isEmpty();
    setFixedSize((hasFurther ? 400 : 360) * scale_, 214 * scale_);
    setupContent();
    placeDialog(centreOnMainWindow);
}

void ConfirmDialog::setupContent()
{
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(13 * scale_);
    column->addStretch();

    auto *messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(25 * scale_, 0, 25 * scale_, 0);
    textLabel_ = new QLabel(this);
    textLabel_->setObjectName(QStringLiteral("text"));
    textLabel_->setTextFormat(Qt::PlainText);
    textLabel_->setAlignment(Qt::AlignCenter);
    textLabel_->setWordWrap(true);
    textLabel_->setStyleSheet(QString::fromLatin1(kTextStyle));
    textLabel_->setText(message_);
    messageRow->addWidget(textLabel_);
    column->addLayout(messageRow);
    column->addStretch();

    const bool hasFurther = !buttonTexts_.isEmpty() && !buttonNames_.isEmpty();
    UISettings *ui = UISettings::instance();
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    QPushButton *ok = makeButton(QStringLiteral("okButton"), ui->getString(QStringLiteral("ok")),
                                 kind_ == InquiryKind && hasFurther ? 150 : 120, true);
    connect(ok, &QPushButton::clicked, this, &ConfirmDialog::clickOk);
    buttonRow->addWidget(ok);
    const int further = qMin(buttonTexts_.size(), buttonNames_.size());
    for (int i = 0; i < further; ++i) {
        buttonRow->addSpacing(10 * scale_);
        QPushButton *button = makeButton(buttonNames_.at(i), buttonTexts_.at(i), 90, true);
        connect(button, &QPushButton::clicked, this, &ConfirmDialog::otherButtonClicked);
        buttonRow->addWidget(button);
    }
    if (kind_ != TipKind) {
        buttonRow->addSpacing(10 * scale_);
        QPushButton *cancel = makeButton(QStringLiteral("cancelButton"), ui->getString(QStringLiteral("cancel")),
                                         hasFurther ? 90 : 120, false);
        connect(cancel, &QPushButton::clicked, this, &ConfirmDialog::clickCancel);
        buttonRow->addWidget(cancel);
    }
    buttonRow->addStretch();
    column->addLayout(buttonRow);
    column->addSpacing(40 * scale_);
}

QPushButton *ConfirmDialog::makeButton(const QString &name, const QString &caption, int width, bool blue)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(width * scale_, 32 * scale_);
    button->setStyleSheet(QString::fromLatin1(blue ? kBlueStyle : kOutlinedStyle));
    return button;
}

void ConfirmDialog::placeDialog(bool centreOnMainWindow)
{
    if (!centreOnMainWindow) {
        centerWidgetOnMainWindowScreen(this);
        return;
    }
    MainWindow *mainWindow = MainWindow::instance();
    QWidget *target = mainWindow;
    if (mainWindow && mainWindow->isHidden()) {
        SchedulePage *page = mainWindow->startPage();
        if (page && page->isVisible())
            target = page;
    }
    centerWidgetOnParent(this, mainWindow);
    centerWidgetOnParent(this, target);
}

void ConfirmDialog::setText(const QString &text)
{
    message_ = text;
    textLabel_->setText(text);
}

void ConfirmDialog::setContent(const QString &content)
{
    content_ = content;
    if (auto *hint = findChild<QLabel *>(QStringLiteral("hinttext"))) {
        hint->setTextFormat(Qt::PlainText);
        hint->setText(content);
    }
}

QString ConfirmDialog::content() const
{
    return content_;
}

void ConfirmDialog::setOkButtonText(const QString &text)
{
    if (auto *button = findChild<QPushButton *>(QStringLiteral("okButton")))
        button->setText(text);
}

void ConfirmDialog::setCancelButtonText(const QString &text)
{
    if (auto *button = findChild<QPushButton *>(QStringLiteral("cancelButton")))
        button->setText(text);
}

void ConfirmDialog::setOkButtonVisible(bool visible)
{
    if (auto *button = findChild<QPushButton *>(QStringLiteral("okButton")))
        button->setVisible(visible);
}

void ConfirmDialog::setCancelButtonVisible(bool visible)
{
    if (auto *button = findChild<QPushButton *>(QStringLiteral("cancelButton")))
        button->setVisible(visible);
}

void ConfirmDialog::startAutoExit(int seconds)
{
    countdown_ = seconds;
    if (!autoExitTimer_) {
        autoExitTimer_ = new QTimer(this);
        autoExitTimer_->setSingleShot(false);
        connect(autoExitTimer_, &QTimer::timeout, this, &ConfirmDialog::slot_onTimerAutoExit);
    }
    autoExitTimer_->start(1000);
}

void ConfirmDialog::slot_onTimerAutoExit()
{
    const int current = countdown_--;
    if (current < 1) {
        // A closed dialog has nothing more to count down.
        stopAutoExit();
        close();
        return;
    }
    setText(UISettings::instance()->getString(QStringLiteral("largeclassStudentSignInDlg")).arg(countdown_));
}

void ConfirmDialog::stopAutoExit()
{
    if (autoExitTimer_)
        autoExitTimer_->stop();
}

bool ConfirmDialog::isOk() const
{
    return okPressed_;
}

bool ConfirmDialog::isResult(const QString &name) const
{
    return result_.compare(name, Qt::CaseInsensitive) == 0;
}

void ConfirmDialog::clickOk()
{
    okPressed_ = true;
    result_ = QStringLiteral("ok");
    close();
}

void ConfirmDialog::clickCancel()
{
    okPressed_ = false;
    result_ = QStringLiteral("cancel");
    close();
}

void ConfirmDialog::otherButtonClicked()
{
    if (QObject *button = sender())
        result_ = button->objectName();
    close();
}

int ConfirmDialog::exec()
{
    QPointer<MainWindow> mainWindow = MainWindow::instance();
    if (!mainWindow || HideWatcher::isOpen(mainWindow->modalDialog()))
        return 0;
    mainWindow->setModalDialog(this);
    shown_ = true;
    QPointer<ConfirmDialog> self = this;
    const int result = QDialog::exec();
    // A closed dialog keeps no countdown running behind the caller's back. One deleted with its
    // parent while open (a classroom page going away) has no countdown left to stop.
    if (self)
        stopAutoExit();
    if (mainWindow)
        mainWindow->setModalDialog(nullptr);
    return result;
}

bool ConfirmDialog::execWaiting()
{
    for (;;) {
        QPointer<MainWindow> mainWindow = MainWindow::instance();
        if (!mainWindow)
            return false;
        QPointer<QDialog> open = mainWindow->modalDialog();
        if (!HideWatcher::isOpen(open) || open == this)
            break;
        qDebug().noquote() << QStringLiteral("ConfirmDialog::execWaiting:waiting for the open dialog to close:")
                                  + loggedMessage(message_);
        QEventLoop loop;
        HideWatcher watcher(open, &loop);
        connect(open, &QObject::destroyed, &loop, &QEventLoop::quit);
        connect(mainWindow, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QPointer<ConfirmDialog> self = this;
    exec();
    return self && shown_;
}

void ConfirmDialog::deleteLater()
{
    QObject::deleteLater();
}

void ConfirmDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragOffset_ = event->pos();
    }
}

void ConfirmDialog::mouseReleaseEvent(QMouseEvent *)
{
    dragging_ = false;
}

void ConfirmDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_)
        return;
    const QPoint topLeft = event->globalPos() - dragOffset_;
    int x = topLeft.x();
    int y = topLeft.y();
    if (fitRectInScreen(x, y, geometry())) {
        move(x, y);
        event->accept();
    } else {
        event->ignore();
    }
}

void ConfirmDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    background_.paint(painter, size(), "ConfirmDialog::paintEvent:");
}

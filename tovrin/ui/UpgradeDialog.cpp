#include "ui/UpgradeDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const char kWindowStyle[] = "background-color:rgb(236, 236, 236); border:0; font: \"Microsoft YaHei UI\"";
const char kLabelStyle[] = "font: 16px\"Microsoft YaHei UI\"; color:#333333;";
const char kGreenButtonStyle[] =
    "QPushButton{background:#56c8b4;font: 16px \"Microsoft YaHei UI\"; color:#ffffff;}"
    "QPushButton:hover{background:#51bda9;font: 16px \"Microsoft YaHei UI\"; color:#ffffff;}"
    "QPushButton:pressed{background:#4cb09e;font: 16px \"Microsoft YaHei UI\"; color:#ffffff;}";
const char kWhiteButtonStyle[] =
    "QPushButton{background:#ffffff;font: 16px \"Microsoft YaHei UI\"; color:#999999;}"
    "QPushButton:hover{background:#ebe6e6;font: 16px \"Microsoft YaHei UI\"; color:#999999;}"
    "QPushButton:pressed{background:#dedada;font: 16px \"Microsoft YaHei UI\"; color:#999999;}";
const char kProgressStyle[] =
    "QProgressBar {background:#979488; border-radius: 6px;}QProgressBar:chunk{background:#56c8b4;border-radius: 6px;}";

} // namespace

UpgradeDialog::UpgradeDialog(QWidget *parent) : QDialog(parent)
{
    label_ = new QLabel(tr("Updating"), this);
    label_->setAlignment(Qt::AlignHCenter);
    label_->setStyleSheet(QString::fromUtf8(kLabelStyle));

    progressBar_ = new QProgressBar(this);
    progressBar_->setAutoFillBackground(true);
    progressBar_->setStyleSheet(QString::fromLatin1(kProgressStyle));
    progressBar_->setFixedSize(200, 12);
    progressBar_->setTextVisible(false);
    progressBar_->setValue(progress_);
    auto *progressRow = new QHBoxLayout;
    progressRow->setAlignment(Qt::AlignHCenter);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->addWidget(progressBar_);

    button_ = new QPushButton(tr("Cancel"), this);
    button_->setAutoDefault(false);
    button_->setAutoFillBackground(true);
    button_->setStyleSheet(QString::fromUtf8(kWhiteButtonStyle));
    button_->setFixedSize(270, 40);
    connect(button_, &QPushButton::pressed, this, &UpgradeDialog::buttonPressed);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setAlignment(Qt::AlignHCenter);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(button_);

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignHCenter);
    layout->addSpacing(51);
    layout->addWidget(label_);
    layout->addLayout(progressRow);
    layout->addSpacing(26);
    layout->addLayout(buttonRow);
    layout->addSpacing(25);

    state_ = UpgradeDialogState::Running;
    setFixedSize(310, 200);
    setStyleSheet(QString::fromUtf8(kWindowStyle));
    setAutoFillBackground(true);
    setLayout(layout);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

QString UpgradeDialog::labelText() const
{
    return label_->text();
}

QString UpgradeDialog::buttonText() const
{
    return button_->text();
}

void UpgradeDialog::setProgress(int value)
{
    if (value <= progress_)
        return;
    progress_ = value;
    progressBar_->setValue(value);
}

void UpgradeDialog::showCanceling()
{
    label_->setText(tr("Canceling"));
}

void UpgradeDialog::showResult(const char *label, const char *button, bool succeeded)
{
    label_->setText(tr(label));
    button_->setText(tr(button));
    state_ = succeeded ? UpgradeDialogState::ResultSucceeded : UpgradeDialogState::ResultFailed;
    button_->setStyleSheet(QString::fromUtf8(kGreenButtonStyle));
    progressBar_->hide();
    setFixedSize(310, 180);
}

void UpgradeDialog::showUpgradeResult(bool success)
{
    if (success)
        showResult(QT_TR_NOOP("Update Success"), QT_TR_NOOP("Open Client Program"), true);
    else
        showResult(QT_TR_NOOP("Update Failed"), QT_TR_NOOP("Manual Update"), false);
}

void UpgradeDialog::showCancelResult(bool success)
{
    if (success)
        showResult(QT_TR_NOOP("Cancel Success"), QT_TR_NOOP("Open Client Program"), true);
    else
        showResult(QT_TR_NOOP("Cancel Failed"), QT_TR_NOOP("Reinstall"), false);
}

bool UpgradeDialog::hasResult() const
{
    return state_ == UpgradeDialogState::ResultFailed || state_ == UpgradeDialogState::ResultSucceeded;
}

void UpgradeDialog::buttonPressed()
{
    switch (state_) {
    case UpgradeDialogState::Running:
        state_ = UpgradeDialogState::CancelRequested;
        showCanceling();
        emit cancelUpgrade();
        break;
    case UpgradeDialogState::CancelRequested:
    case UpgradeDialogState::ClosedByUser:
        break;
    case UpgradeDialogState::ResultFailed:
        emit manualUpgrade();
        break;
    case UpgradeDialogState::ResultSucceeded:
        emit openMaster();
        break;
    }
}

bool UpgradeDialog::closeRequested()
{
    switch (state_) {
    case UpgradeDialogState::Running:
        state_ = UpgradeDialogState::ClosedByUser;
        showCanceling();
        emit dialogClosed();
        return false;
    case UpgradeDialogState::CancelRequested:
        state_ = UpgradeDialogState::ClosedByUser;
        emit dialogClosed();
        return false;
    case UpgradeDialogState::ClosedByUser:
        return false; // a close now would end the loop before the run puts the product back; the run quits itself
    default:
        return true;
    }
}

void UpgradeDialog::closeEvent(QCloseEvent *event)
{
    if (!closeRequested()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape would otherwise hide the window and end the dialog mid-run, leaving the run nobody
// can see; it is taken as the close request it stands for.
void UpgradeDialog::reject()
{
    if (closeRequested())
        QDialog::reject();
}

void UpgradeDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    dragOffset_ = event->globalPos() - frameGeometry().topLeft();
    event->accept();
}

void UpgradeDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPos() - dragOffset_);
        event->accept();
    }
}

void UpgradeDialog::mouseReleaseEvent(QMouseEvent *)
{
    dragging_ = false;
}

} // namespace ui

#include "view/dialog/callhelp/CallHelpDialog.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/dialog/callhelp/HelpReasonEdit.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char kSelectedRadio[] = ":/icon/images/icon_select_radiobtn.png";
const char kUnselectedRadio[] = ":/icon/images/icon_unselect_radiobtn.png";

QPixmap radioPicture(const char *path)
{
    return QPixmap(QString::fromLatin1(path), nullptr, Qt::AvoidDither | Qt::ThresholdDither);
}

QString uiText(const char *key)
{
    return UISettings::instance()->getString(QString::fromLatin1(key));
}

} // namespace

CallHelpDialog::CallHelpDialog(QWidget *parent)
    : QDialog(parent)
{
    setupForm();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedWidth(baseWidth_ * scale_);
    setFixedHeight(baseHeight_ * scale_);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    background_.load(QStringLiteral(":/bkg/images/round_corner_background.9.png"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(35 * scale_, 30 * scale_, 35 * scale_, 30 * scale_);
    studentFrame_ = createReasonFrame(QStringLiteral("helpstudentreason"), &studentRadio_);
    teacherFrame_ = createReasonFrame(QStringLiteral("helpteacherreason"), &teacherRadio_);
    networkFrame_ = createReasonFrame(QStringLiteral("helpneterror"), &networkRadio_);
    for (QFrame *frame : {studentFrame_, teacherFrame_, networkFrame_}) {
        layout->addWidget(frame);
        layout->addSpacing(1 * scale_);
        frame->installEventFilter(this);
    }

    detailEdit_ = new HelpReasonEdit(this);
    detailEdit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    detailEdit_->setMaxTextLength(200);
    detailEdit_->setStyleSheetFiles(QStringLiteral(":/qss/scripts/help_input_box_hint.qss"),
                                    QStringLiteral(":/qss/scripts/help_input_box.qss"));
    detailEdit_->setHintText(uiText("helpotherdetail"));
    detailEdit_->setLineSpacing(5);
    layout->addWidget(detailEdit_);
    layout->addSpacing(25 * scale_);
    layout->addWidget(createButtonRow());
}

void CallHelpDialog::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CallHelpDialog"));
    resize(631, 340);
    setWindowTitle(QCoreApplication::translate("CallHelpDialog", "Form"));
    QMetaObject::connectSlotsByName(this);
}

QFrame *CallHelpDialog::createReasonFrame(const QString &textKey, QLabel **radio)
{
    auto *frame = new QFrame(this);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    *radio = new QLabel(frame);
    (*radio)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    (*radio)->setFixedWidth(20 * scale_);
    (*radio)->setPixmap(radioPicture(kUnselectedRadio));
    layout->addWidget(*radio);
    layout->addSpacing(5 * scale_);
    auto *text = new QLabel(frame);
    text->setWordWrap(true);
    text->setMargin(0);
    text->setStyleSheet(
        QStringLiteral("color:#999999;border:none;padding:0;font-size:14px;background:transparent"));
    // Shown literally: a text with "<" in it must not be guessed to be markup.
    text->setTextFormat(Qt::PlainText);
    text->setText(UISettings::instance()->getString(textKey));
    layout->addWidget(text);
    return frame;
}

QFrame *CallHelpDialog::createButtonRow()
{
    auto *row = new QFrame(this);
    auto *layout = new QHBoxLayout(row);
    layout->setObjectName(QStringLiteral("callhelpbtnlayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    okButton_ = new QPushButton(uiText("helpconfirm"), row);
    okButton_->setObjectName(QStringLiteral("callhelpokButton"));
    okButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    okButton_->setFixedHeight(40 * scale_);
    okButton_->setStyleSheet(QStringLiteral("QPushButton{border:none;color:white;background:rgba(86,200,180,255);"
                                            "font-size:14px;} QPushButton:hover {background:rgb(107,212,194);}"));
    connect(okButton_, &QPushButton::clicked, this, &CallHelpDialog::clickOk);
    layout->addWidget(okButton_);
    layout->addSpacing(10 * scale_);

    cancelButton_ = new QPushButton(uiText("cancel"), row);
    cancelButton_->setObjectName(QStringLiteral("callhelpcancelButton"));
    cancelButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cancelButton_->setFixedHeight(40 * scale_);
    cancelButton_->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#999999;background:white;font-size:"
                                                "14px;} QPushButton:hover{background:rgb(222, 222, 222);}"));
    connect(cancelButton_, &QPushButton::clicked, this, &CallHelpDialog::clickCancel);
    layout->addWidget(cancelButton_);
    return row;
}

void CallHelpDialog::selectReason(int reason)
{
    reason_ = reason;
    studentRadio_->setPixmap(radioPicture(reason == StudentReason ? kSelectedRadio : kUnselectedRadio));
    teacherRadio_->setPixmap(radioPicture(reason == TeacherReason ? kSelectedRadio : kUnselectedRadio));
    networkRadio_->setPixmap(radioPicture(reason == NetworkReason ? kSelectedRadio : kUnselectedRadio));
}

void CallHelpDialog::selectStudentReason()
{
    selectReason(StudentReason);
}

void CallHelpDialog::selectTeacherReason()
{
    selectReason(TeacherReason);
}

void CallHelpDialog::selectNetReason()
{
    selectReason(NetworkReason);
}

void CallHelpDialog::clickOk()
{
    if (reason_ == NoReason) {
        popTipDialog(uiText("cannotsubmithelp"), true, this);
        return;
    }
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (!entry || !context->getCurrentUser())
        return;
    okButton_->setEnabled(false);
    cancelButton_->setEnabled(false);
    // Not the hint an untouched field shows: sent as the detail, the prompt would read as the member's own words.
    const QString detail = detailEdit_->userText().trimmed();
    if (entry->hasInstitution()) {
        emit NotificationCenter::instance()->signal_CallHelpReq(reason_, detail);
        submitted_ = 1;
    }
    okButton_->setEnabled(true);
    cancelButton_->setEnabled(true);
    close();
}

void CallHelpDialog::clickCancel()
{
    close();
}

bool CallHelpDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == studentFrame_)
            selectStudentReason();
        else if (watched == teacherFrame_)
            selectTeacherReason();
        else if (watched == networkFrame_)
            selectNetReason();
    }
    return QDialog::eventFilter(watched, event);
}

void CallHelpDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        dragging_ = true;
        dragOffset_ = event->pos();
    }
    event->accept();
}

void CallHelpDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    move(event->globalPos() - dragOffset_);
    event->accept();
}

void CallHelpDialog::mouseReleaseEvent(QMouseEvent *event)
{
    dragging_ = false;
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QDialog::mouseReleaseEvent(event);
}

void CallHelpDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    background_.paint(painter, size(), "CallHelpDialog::paintEvent:");
}

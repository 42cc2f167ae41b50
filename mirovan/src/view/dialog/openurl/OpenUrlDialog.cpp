#include "view/dialog/openurl/OpenUrlDialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpacerItem>

namespace {
QSpacerItem *spacer(int width, int height)
{
    return new QSpacerItem(width, height, QSizePolicy::Fixed, QSizePolicy::Minimum);
}
} // namespace

void OpenUrlDialog::Form::setupUi(QFrame *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("OpenUrlDialog"));
    dialog->resize(400, 60);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dialog->setSizePolicy(policy);
    dialog->setMinimumSize(0, 60);
    dialog->setWindowTitle(QCoreApplication::translate("OpenUrlDialog", "Dialog"));

    horizontalLayout = new QHBoxLayout(dialog);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->addItem(spacer(20, 20));

    frame = new QFrame(dialog);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setStyleSheet(QStringLiteral(
        "background-color: white;\nborder:1px solid #dedede;\nmargin:10 0 10 0;\nborder-radius: 5px;"));
    horizontalLayout_2 = new QHBoxLayout(frame);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_2->addItem(spacer(14, 20));
    lineEdit = new QLineEdit(frame);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    lineEdit->setStyleSheet(QStringLiteral("border: 0px;\n"));
    horizontalLayout_2->addWidget(lineEdit);
    horizontalLayout_2->addItem(spacer(14, 20));

    horizontalLayout->addWidget(frame);
    horizontalLayout->addItem(spacer(20, 20));
}

OpenUrlDialog::OpenUrlDialog(QWidget *parent)
    : QFrame(parent)
    , ui_(new Form)
{
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setStyleSheet(QStringLiteral("OpenUrlDialog {background-color: #ececec; border:0px solid;}QLineEdit "
                                 "{background:white; line-height:50px; color:#333333; font: 14px;}"));
    ui_->lineEdit->setText(QStringLiteral("http://"));
    connect(ui_->lineEdit, &QLineEdit::returnPressed, this, &OpenUrlDialog::onGotoButtonClicked);
    connect(ui_->lineEdit, &QLineEdit::cursorPositionChanged, this, &OpenUrlDialog::onEnterLineEdit);
}

OpenUrlDialog::~OpenUrlDialog()
{
    // Deleted while shown (by its owner or its parent window): no hide event reaches this class
    // any more, yet listeners still hear that the dialog went away.
    if (isVisible())
        emit signal_hide();
    delete ui_;
}

QLineEdit *OpenUrlDialog::lineEdit() const
{
    return ui_->lineEdit;
}

void OpenUrlDialog::onGotoButtonClicked()
{
    emit signal_onOpenUrl(ui_->lineEdit->text());
    close();
}

void OpenUrlDialog::onEnterLineEdit(int, int)
{
    if (focusStyled_)
        return;
    focusStyled_ = true;
    ui_->frame->setStyleSheet(
        QStringLiteral("background-color: white;border:1px solid #56c8b4;border-radius: 5px;margin:10 0 10 0;"));
}

bool OpenUrlDialog::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        hide();
        return true;
    }
    return QFrame::event(event);
}

void OpenUrlDialog::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    emit signal_hide();
}

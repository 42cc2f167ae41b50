#include "view/dialog/DialogEnterClassRoom.h"

#include "ClientContext.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

DialogEnterClassRoom::DialogEnterClassRoom(QWidget *parent)
    : QDialog(parent)
    , userEdit_(new QPlainTextEdit(this))
    , classEdit_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("DialogEnterClassRoom"));
    setModal(true);
    setWindowTitle(QStringLiteral("进入教室"));
    userEdit_->setObjectName(QStringLiteral("userEdit"));
    classEdit_->setObjectName(QStringLiteral("classEdit"));

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("okButton"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &DialogEnterClassRoom::enterClassRoom);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("用户信息（JSON）"), this));
    column->addWidget(userEdit_);
    column->addWidget(new QLabel(QStringLiteral("课程信息（JSON）"), this));
    column->addWidget(classEdit_);
    column->addWidget(buttons);
    resize(480, 360);
}

void DialogEnterClassRoom::enterClassRoom()
{
    ClientContext *context = ClientContext::instance();
    if (!context) {
        qWarning() << "DialogEnterClassRoom::enterClassRoom: no client context";
        reject();
        return;
    }
    // The user first: the class's controller is chosen by the current user's role.
    context->setCurrentUser(userEdit_->toPlainText());
    context->setCurrentClass(classEdit_->toPlainText());
    accept();
}

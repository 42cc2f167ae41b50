#include "view/dialog/ConfirmDialog.h"

#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/SchedulePage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption, int width)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(width, 32);
    return button;
}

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
{
    setObjectName(QStringLiteral("ConfirmDialog"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const bool hasFurther = !buttonTexts.isEmpty() && !buttonNames.isEmpty();
    setFixedSize(hasFurther ? 400 : 360, 214);

    UISettings *ui = UISettings::instance();
    textLabel_ = new QLabel(this);
    textLabel_->setObjectName(QStringLiteral("text"));
    textLabel_->setAlignment(Qt::AlignCenter);
    textLabel_->setWordWrap(true);
    contentLabel_ = new QLabel(this);
    contentLabel_->setObjectName(QStringLiteral("hinttext"));
    contentLabel_->setAlignment(Qt::AlignCenter);
    contentLabel_->setWordWrap(true);
    contentLabel_->hide();

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    auto *ok = makeButton(this, QStringLiteral("okButton"), ui->getString(QStringLiteral("ok")),
                          kind_ == InquiryKind && hasFurther ? 150 : 120);
    connect(ok, &QPushButton::clicked, this, &ConfirmDialog::clickOk);
    buttons->addWidget(ok);
    const int further = qMin(buttonTexts.size(), buttonNames.size());
    for (int i = 0; i < further; ++i) {
        buttons->addSpacing(10);
        auto *button = makeButton(this, buttonNames.at(i), buttonTexts.at(i), 90);
        connect(button, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(button);
    }
    if (kind_ != TipKind) {
        buttons->addSpacing(10);
        auto *cancel = makeButton(this, QStringLiteral("cancelButton"), ui->getString(QStringLiteral("cancel")),
                                  hasFurther ? 90 : 120);
        connect(cancel, &QPushButton::clicked, this, &ConfirmDialog::clickCancel);
        buttons->addWidget(cancel);
    }
    buttons->addStretch();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(25, 13, 25, 40);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(textLabel_);
    column->addWidget(contentLabel_);
    column->addStretch();
    column->addLayout(buttons);

    placeDialog(centreOnMainWindow);
}

void ConfirmDialog::placeDialog(bool centreOnMainWindow)
{
    if (!centreOnMainWindow) {
        centerWidgetOnMainWindowScreen(this);
        return;
    }
    QWidget *target = MainWindow::instance();
    if (target && target->isHidden()) {
        SchedulePage *page = MainWindow::instance()->startPage();
        if (page && page->isVisible())
            target = page;
    }
    // Without a main window this centres on the primary screen.
    centerWidgetOnParent(this, target);
}

void ConfirmDialog::setText(const QString &text)
{
    textLabel_->setText(text);
}

void ConfirmDialog::setContent(const QString &content)
{
    contentLabel_->setText(content);
    contentLabel_->setVisible(!content.isEmpty());
}

void ConfirmDialog::setResultCallback(ResultCallback callback, void *userData)
{
    callback_ = callback;
    callbackData_ = userData;
}

bool ConfirmDialog::isOkClicked() const
{
    return okClicked_;
}

int ConfirmDialog::exec()
{
    QPointer<MainWindow> mainWindow = MainWindow::instance();
    if (!mainWindow || !mainWindow->hasNoModalDialog())
        return 0;
    mainWindow->setModalDialog(this);
    const int result = QDialog::exec();
    if (mainWindow)
        mainWindow->setModalDialog(nullptr);
    if (callback_)
        callback_(this, result, callbackData_);
    return result;
}

void ConfirmDialog::clickOk()
{
    okClicked_ = true;
    accept();
}

void ConfirmDialog::clickCancel()
{
    okClicked_ = false;
    reject();
}

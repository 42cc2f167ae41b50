#include "view/dialog/FindPartnerDialog.h"

#include "ClientContext.h"
#include "utils/uisettings/UISettings.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int kStepMs = 2000;
const char kIcon[] = ":/icon/images/find_partner_icon.png";
const char kTextStyle[] = "QLabel{font-size:18px;font-weight:bold;color:rgba(32,36,40,1);}";

QLabel *makeTextLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // The group name comes from the class data.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QString::fromLatin1(kTextStyle));
    label->setFixedWidth(300);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

FINDPARTNERDIALOG::FINDPARTNERDIALOG(QWidget *parent, int kind, bool centreOnMainWindow,
                                     const QStringList &buttonTexts, const QStringList &buttonNames)
    : ConfirmDialog(parent, kind, centreOnMainWindow, buttonTexts, buttonNames)
{
}

void FINDPARTNERDIALOG::setupPartnerUi()
{
    UISettings *ui = UISettings::instance();
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("findPartnerPanel"));
    panel_->resize(360, 214);
    auto *layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addSpacing(0);

    closeButton_ = new QToolButton(panel_);
    closeButton_->setFocusPolicy(Qt::NoFocus);
    closeButton_->setObjectName(QStringLiteral("closeWebUIButton"));
    closeButton_->setStyleSheet(QStringLiteral("QToolButton{background-color:white; color:black;}"));
    closeButton_->setToolTip(ui->getString(QStringLiteral("close")));
    closeButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(closeButton_, &QToolButton::clicked, this, &FINDPARTNERDIALOG::hideDialog);
    layout->addWidget(closeButton_, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addSpacing(10);

    iconLabel_ = new QLabel(panel_);
    iconLabel_->setObjectName(QStringLiteral("findPartnerIcon"));
    iconLabel_->setStyleSheet(QStringLiteral("QLabel{border-image: url(%1);}").arg(QString::fromLatin1(kIcon)));
    const QSize iconSize = QPixmap(QString::fromLatin1(kIcon)).size();
    iconLabel_->setFixedSize(iconSize.width() / 2, iconSize.height() / 2);
    layout->addWidget(iconLabel_, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addSpacing(20);

    textLabel_ = makeTextLabel(ui->getString(QStringLiteral("findPartnerDialogText")), panel_);
    textLabel_->setObjectName(QStringLiteral("findPartnerText"));
    layout->addWidget(textLabel_, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addSpacing(5);

    joinLabel_ = makeTextLabel(ui->getString(QStringLiteral("joinRoomText")), panel_);
    joinLabel_->setObjectName(QStringLiteral("findPartnerJoinText"));
    joinLabel_->hide();
    layout->addWidget(joinLabel_);
    layout->addStretch();

    panel_->show();
    QTimer::singleShot(kStepMs, this, &FINDPARTNERDIALOG::showJoinText);
}

void FINDPARTNERDIALOG::ReceivedGroupName(QString groupNameText)
{
    setText(groupNameText);
}

void FINDPARTNERDIALOG::showJoinText()
{
    UISettings *ui = UISettings::instance();
    textLabel_->setText(ui->getString(QStringLiteral("joinGroupBeforeText")) + ClientContext::instance()->groupName()
                        + ui->getString(QStringLiteral("joinGroupAfterText")));
    joinLabel_->show();
    iconLabel_->hide();
    QTimer::singleShot(kStepMs, this, &FINDPARTNERDIALOG::hideDialog);
}

void FINDPARTNERDIALOG::hideDialog()
{
    qDebug() << "FINDPARTNERDIALOG::hideDialog";
    clickOk();
}

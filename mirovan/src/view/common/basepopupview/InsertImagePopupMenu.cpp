/*
 * Fills the popup with two buttons and reports which one was clicked. initPopupStyle() of the base
 * calls initContent(), which swaps the background and connects the buttons to their slots. Each
 * slot disables both buttons, hides the popup, and only then emits its choice.
 */
#include "view/common/basepopupview/InsertImagePopupMenu.h"

#include "utils/uisettings/UISettings.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char kButtonStyle[] =
    "QPushButton { border: none; background-color: transparent;font-family:Microsoft YaHei;font-size: 14px;"
    "color:#ffffff;text-align: center;} "
    "QPushButton:hover {border: none; background-color: rgba(214, 229, 247, 178);font-family:Microsoft YaHei;"
    "font-size: 14px;color:#ffffff;text-align: center;} ";

QPushButton *makeButton(const QString &key, const QString &name)
{
    // The text is looked up once, in the language set when the popup is built.
    auto *button = new QPushButton(UISettings::instance()->getString(key));
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(106, 42);
    button->setStyleSheet(QString::fromLatin1(kButtonStyle));
    return button;
}

} // namespace

InsertImagePopupMenu::InsertImagePopupMenu(QWidget *parent)
    : BasePopupView(parent)
{
}

void InsertImagePopupMenu::initContent(QWidget *centerFrame)
{
    setBackgroundImage(QStringLiteral(":/bkg/images/bg_virovovuframe_pop.9.png"));
    auto *layout = new QVBoxLayout(centerFrame);
    layout->setSpacing(0);
    // In a 126 x 106 popup this leaves 92 pixels of height; two buttons take 84 and the three
    // equal stretches share the other 8.
    layout->setContentsMargins(10, 7, 0, 7);
    layout->addStretch(1);
    // The layout takes the buttons into the center frame.
    localInsertButton_ = makeButton(QStringLiteral("virovovulocalinsert"), QStringLiteral("localInsertButton"));
    layout->addWidget(localInsertButton_);
    layout->addStretch(1);
    scanUploadButton_ = makeButton(QStringLiteral("qrcodeupload"), QStringLiteral("scanUploadButton"));
    layout->addWidget(scanUploadButton_);
    layout->addStretch(1);
    connect(localInsertButton_, &QPushButton::clicked, this, &InsertImagePopupMenu::slot_onLocalInsertBtnClicked);
    connect(scanUploadButton_, &QPushButton::clicked, this, &InsertImagePopupMenu::slot_onScanInsertBtnClicked);
}

void InsertImagePopupMenu::slot_onLocalInsertBtnClicked()
{
    // Both buttons go dead first, so a second click cannot announce another choice.
    localInsertButton_->setEnabled(false);
    scanUploadButton_->setEnabled(false);
    // Outside screen sharing the hide already closes the popup through BasePopupView::event().
    // Deletion is deferred, so the object can still emit afterwards.
    hide();
    emit signal_virovovuLocalInsertImage();
    close();
}

void InsertImagePopupMenu::slot_onScanInsertBtnClicked()
{
    localInsertButton_->setEnabled(false);
    scanUploadButton_->setEnabled(false);
    hide();
    emit signal_virovovuScanInsertImage();
    // Needed while the screen is shared, when the hide above does not close the popup.
    close();
}

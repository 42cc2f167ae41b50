/*
 * Fills a popup with two buttons, each of which announces its action through NotificationCenter
 * and closes the popup. Both slots follow the same order: disable both buttons, emit, close. The
 * buttons exist only after initContent has run, and nothing here enables them again.
 */
#include "view/snapshootview/SnappopupMenu.h"

#include "adapter/imsession/NotificationCenter.h"
#include "utils/uisettings/UISettings.h"

#include <QPushButton>
#include <QVBoxLayout>

SnappopupMenu::SnappopupMenu(QWidget *parent) : BasePopupView(parent) { }

void SnappopupMenu::initContent(QWidget *centreFrame)
{
    auto *frame = new QFrame(centreFrame);
    frame->setObjectName(QStringLiteral("1v1classchatpopview"));
    // The centre frame has no geometry before the popup is first laid out: the popup's own size.
    frame->setFixedSize(popupWidth_, popupHeight_);
    frame->setStyleSheet(QStringLiteral("#1v1classchatpopview {background-color: rgb(69,73,97);border-radius:10px;}"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretches above and below share the spare height. In a popup 84 high, two buttons of 35
    // and spacings of 2 and 5 take 77, which leaves 7 to share.
    layout->addStretch(1);
    layout->addSpacing(2);
    auto makeButton = [frame](const char *key, const char *name) {
        auto *button = new QPushButton(UISettings::instance()->getString(QLatin1String(key)), frame);
        button->setObjectName(QLatin1String(name));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(35);
        button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;font-size:14px;"
                                             "color:white;}QPushButton:hover{color:#5280FB;}"));
        return button;
    };
    normalSnap_ = makeButton("chatviewsnap", "normalSnapButton");
    scanUpload_ = makeButton("qrcodeupload", "scanUploadButton");
    layout->addWidget(normalSnap_);
    layout->addWidget(scanUpload_);
    layout->addSpacing(5);
    layout->addStretch(1);
    connect(normalSnap_, &QPushButton::clicked, this, &SnappopupMenu::slot_onNormalSnapBtnClicked);
    connect(scanUpload_, &QPushButton::clicked, this, &SnappopupMenu::slot_onScanUploadBtnClicked);
}

// Runs before the signal is emitted, so a click that arrives while a receiver is still working
// can't start a second action. Needs the buttons from initContent; both pointers are null until
// then.
void SnappopupMenu::disableButtons()
{
    normalSnap_->setEnabled(false);
    scanUpload_->setEnabled(false);
}

void SnappopupMenu::slot_onNormalSnapBtnClicked()
{
    disableButtons();
    emit NotificationCenter::instance()->signal_takeSnapshot(QStringLiteral("im"));
    close();
}

void SnappopupMenu::slot_onScanUploadBtnClicked()
{
    disableButtons();
    emit NotificationCenter::instance()->signal_scanuploadshot(QStringLiteral("im"));
    close();
}

// The class board's hold on the windows of the class tools: the online test's strip and window,
// the role board's tool dialogs and its auxiliary widget. The role boards open them; the board
// closes them when the class ends or the board is reset.
#include "view/classboard/ClassBoard.h"

#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "modules/note_board/NoteBoardPanel.h"
#include "view/dialog/webonlinetestdialog/WebOnlineTestDialog.h"
#include "view/headview/OnlineTestDialogDragBar.h"
#include "view/popup/webonlinetestpopup/WebOnlineTestPopup.h"
#include "view/qrcodeupload/QRCodeDisplayDialog.h"
#include "view/webtools/ClassWebTools.h"

#include <QDebug>

void ClassBoard::setOnlineTestPopup(WebOnlineTestPopup *popup)
{
    onlineTestPopup_ = popup;
}

void ClassBoard::setOnlineTestDialog(WebOnlineTestDialog *dialog)
{
    onlineTestDialog_ = dialog;
}

WebOnlineTestPopup *ClassBoard::onlineTestPopup() const
{
    return onlineTestPopup_;
}

WebOnlineTestDialog *ClassBoard::onlineTestDialog() const
{
    return onlineTestDialog_;
}

void ClassBoard::closeOnlineTestPopup()
{
    if (!onlineTestPopup_)
        return;
    onlineTestPopup_->closePopup();
    onlineTestPopup_ = nullptr;
}

void ClassBoard::closeOnlineTestDialog(bool silent)
{
    if (!onlineTestDialog_)
        return;
    if (silent)
        onlineTestDialog_->setSilentClose(true);
    onlineTestDialog_->closePopup();
    onlineTestDialog_ = nullptr;
}

void ClassBoard::addClassToolDialog(QWidget *dialog)
{
    if (!dialog)
        return;
    toolDialogs_.removeAll(nullptr);
    if (!toolDialogs_.contains(dialog))
        toolDialogs_.append(dialog);
}

void ClassBoard::setAuxiliaryWidget(QWidget *widget)
{
    auxiliaryWidget_ = widget;
}

QWidget *ClassBoard::auxiliaryWidget() const
{
    return auxiliaryWidget_;
}

void ClassBoard::closeClassToolDialogs()
{
    qDebug() << "ClassBoard::closeClassToolDialogs";
    QList<QPointer<QWidget>> dialogs = toolDialogs_;
    toolDialogs_.clear();
    if (webTools_ && webTools_->qrCodeDialog())
        dialogs.append(webTools_->qrCodeDialog());
    for (const QPointer<QWidget> &dialog : dialogs) {
        if (dialog)
            dialog->close();
    }
    if (noteBoard_)
        noteBoard_->hide();
    if (auxiliaryWidget_)
        auxiliaryWidget_->hide();
}

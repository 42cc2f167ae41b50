#include "view/exploreframe/ImFrame.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/NotificationCenter.h"
#include "view/chatviews/ChatInputFrame.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"
#include "view/chatviews/MyChatEdit.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "view/snapshootview/SnapImageViewer.h"

#include <QDebug>
#include <QVBoxLayout>

ImFrame::ImFrame(QWidget *parent)
    : QFrame(parent)
{
    connect(NotificationCenter::instance(), &NotificationCenter::signal_imImageViewerClick, this,
            &ImFrame::slot_imImageViewerClick);
}

SnapImageViewer *ImFrame::imageViewer() const
{
    return m_imageViewer.data();
}

void ImFrame::slot_imImageViewerClick(QString url, QString filename, int width, int heigh)
{
    if (m_imageViewer) {
        m_imageViewer->close();
        m_imageViewer->deleteLater();
    }
    if (!SnapImageViewer::isWebAddress(QUrl(url))) {
        qWarning() << "ImFrame::slot_imImageViewerClick: not a web address, not opened";
        return;
    }
    m_imageViewer = new SnapImageViewer(this, url);
    m_imageViewer->showImage(url, filename, width, heigh);
}

void ImFrame::setup()
{
    if (m_chatView)
        return;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_chatView = new ChatWebView(this);
    m_chatView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_chatView, 1);
    m_inputFrame = new ChatInputFrame(this);
    m_inputFrame->setup();
    layout->addWidget(m_inputFrame);

    ChatwebChannel *channel = m_chatView->channel().data();
    MyChatEdit *edit = m_inputFrame->chatEdit();
    connect(edit, &MyChatEdit::confirmSend, channel, &ChatwebChannel::onSendMessage);
    connect(edit, &MyChatEdit::confirmSendInExperienceLesson, m_chatView, &ChatWebView::appendText);
    connect(channel, &ChatwebChannel::chatLogInSuccess, this, &ImFrame::onChatLogInSuccess);
    connect(channel, &ChatwebChannel::chatDisconnect, this, &ImFrame::onChatDisconnect);
    if (BusinessService *business = ClientContext::instance()->getBusinessService()) {
        connect(business, &BusinessService::signal_UploadpicStart, channel, &ChatwebChannel::uploadpicStart);
        connect(business, &BusinessService::signal_UploadpicFinished, channel, &ChatwebChannel::uploadpicFinished);
    }
    if (OnlineListCommunicator *list = MsgChannelManager::instance()->getOnlineListCommunicator()) {
        connect(list, &OnlineListCommunicator::sigSelfUnspeakStateNotify, this, &ImFrame::slotUnspeakNotify);
        connect(list, &OnlineListCommunicator::sigUnspeakOpResult, m_inputFrame, &ChatInputFrame::slotUnspeakOpResult);
        connect(list, &OnlineListCommunicator::sigUnspeakList, m_inputFrame, &ChatInputFrame::slotUnspeakList);
    }
}

void ImFrame::reset()
{
    m_selfMuted = false;
    if (m_inputFrame)
        m_inputFrame->reset();
    if (m_chatView)
        m_chatView->reset();
    if (m_imageViewer) {
        m_imageViewer->close();
        m_imageViewer->deleteLater();
        m_imageViewer = nullptr;
    }
}

void ImFrame::onChatLogInSuccess()
{
    m_inputFrame->chatEdit()->onChatLogInSuccess();
    // A login does not lift a mute the chat already reported.
    if (m_selfMuted)
        m_inputFrame->chatEdit()->setUnspeakState(true);
}

void ImFrame::onChatDisconnect()
{
    m_inputFrame->chatEdit()->onChatDisconnect();
}

void ImFrame::slotUnspeakNotify(bool prohibit)
{
    m_selfMuted = prohibit;
    m_inputFrame->chatEdit()->setUnspeakState(prohibit);
    m_inputFrame->setSelfUnspeak(prohibit);
}

/*
 * Stacks a chat page view, a thin line and the chat input in one column and connects their
 * signals. The constructor only sets the look and listens for picture clicks; setup() creates the
 * children, and the chat view it stores marks that it has run. Login, disconnect and mute signals
 * come in through this frame's slots, which hand them on to the edit inside the input frame.
 * reset() returns the children to their starting state but keeps them and their connections, so a
 * later setup() has nothing to do.
 */
#include "view/exploreframe/ImFrame.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "report/ReportFunctions.h"
#include "view/chatviews/ChatInputFrame.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"
#include "view/chatviews/MyChatEdit.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "view/snapshootview/SnapImageViewer.h"

#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>

ImFrame::ImFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("imFrame"));
    setStyleSheet(QStringLiteral("background: transparent;"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(NotificationCenter::instance(), &NotificationCenter::signal_imImageViewerClick, this,
            &ImFrame::slot_imImageViewerClick);
}

SnapImageViewer *ImFrame::imageViewer() const
{
    return m_imageViewer.data();
}

void ImFrame::slot_imImageViewerClick(QString url, QString filename, int width, int heigh)
{
    // The pointer is a QPointer, so a viewer that has already been deleted reads as null here. The
    // old window goes before the new address is checked, so a refused address still closes the
    // picture that was open.
    if (m_imageViewer) {
        m_imageViewer->close();
        m_imageViewer->deleteLater();
    }
    // The address comes from the chat page: only web pictures are fetched, never a local file.
    if (!SnapImageViewer::isWebAddress(QUrl(url))) {
        qWarning() << "ImFrame::slot_imImageViewerClick: not a web address, not opened";
        return;
    }
    m_imageViewer = new SnapImageViewer(this, url);
    m_imageViewer->showImage(url, filename, width, heigh);
}

void ImFrame::setup()
{
    // A second pass would connect each signal twice, and every message would then be sent twice.
    // Qt also refuses a second layout on a widget that already has one.
    if (m_chatView) {
        qDebug() << "ImFrame::setup:imContent is not null ret";
        return;
    }
    qDebug() << "ImFrame::setup:" << this;
    m_chatView = new ChatWebView(this);
    ChatwebChannel *channel = m_chatView->channel().data();
    ClientContext *context = ClientContext::instance();
    if (BusinessService *business = context ? context->getBusinessService() : nullptr; business && channel) {
        connect(business, &BusinessService::signal_UploadpicStart, channel, &ChatwebChannel::uploadpicStart);
        connect(business, &BusinessService::signal_UploadpicFinished, channel, &ChatwebChannel::uploadpicFinished);
    }
    // A trial lesson has no signalling session; any other lesson gets it opened afresh.
    if (DefaultImSession *session = DefaultImSession::instance()) {
        // The close does not depend on the class: with a trial lesson, or with no class at all, a
        // session still open is closed and none is opened in its place.
        if (session->isOpen())
            session->close();
        const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
        if (entry && !entry->isExperienceLesson())
            session->open(QString());
    }
    m_chatView->setObjectName(QStringLiteral("imContent"));
    m_chatView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *layout = new QVBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);
    layout->addWidget(m_chatView);

    auto *line = new QLabel;
    line->setObjectName(QStringLiteral("classBoardSeparatorLine"));
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    line->setFixedSize(340, 1);
    line->setStyleSheet(QStringLiteral("background-color:rgba(255,255,255,6%)"));
    layout->addWidget(line, 0, Qt::AlignHCenter);

    if (!m_inputFrame)
        m_inputFrame = new ChatInputFrame(this);
    m_inputFrame->setup();
    m_inputFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_inputFrame, 0, Qt::AlignBottom);

    // The edit has two ways out. An ordinary message goes to the channel, while text typed in a
    // trial lesson is appended straight to the page view, so that connection is made even when
    // there is no channel.
    if (MyChatEdit *edit = m_inputFrame->chatEdit()) {
        if (channel)
            connect(edit, &MyChatEdit::confirmSend, channel, &ChatwebChannel::onSendMessage);
        connect(edit, &MyChatEdit::confirmSendInExperienceLesson, m_chatView, &ChatWebView::appendText);
    }
    if (channel) {
        connect(channel, &ChatwebChannel::chatLogInSuccess, this, &ImFrame::onChatLogInSuccess);
        connect(channel, &ChatwebChannel::chatDisconnect, this, &ImFrame::onChatDisconnect);
    }
    if (OnlineListCommunicator *list = MsgChannelManager::instance()->getOnlineListCommunicator()) {
        connect(list, &OnlineListCommunicator::sigSelfUnspeakStateNotify, this, &ImFrame::slotUnspeakNotify);
        connect(list, &OnlineListCommunicator::sigUnspeakOpResult, m_inputFrame, &ChatInputFrame::slotUnspeakOpResult);
        connect(list, &OnlineListCommunicator::sigUnspeakList, m_inputFrame, &ChatInputFrame::slotUnspeakList);
    }
}

void ImFrame::reset()
{
    qDebug() << "ImFrame::reset:" << this;
    if (m_inputFrame)
        m_inputFrame->reset();
    if (m_chatView)
        m_chatView->reset();
    if (m_imageViewer) {
        m_imageViewer->close();
        m_imageViewer->deleteLater();
        // deleteLater() leaves the object alive until the event loop runs, so the pointer is
        // cleared by hand to make imageViewer() return null at once.
        m_imageViewer = nullptr;
    }
}

void ImFrame::onChatLogInSuccess()
{
    qDebug() << "ImFrame::onChatLogInSuccess:" << this;
    reportKeyTip(QStringLiteral("common"), QStringLiteral("13"), QStringLiteral("chat join sucess"));
    // The slots are public and can run before setup() has made the input frame, hence the check on
    // both steps.
    if (MyChatEdit *edit = m_inputFrame ? m_inputFrame->chatEdit() : nullptr)
        edit->onChatLogInSuccess();
}

void ImFrame::onChatDisconnect()
{
    reportKeyTip(QStringLiteral("common"), QStringLiteral("14"), QStringLiteral("chat disconnect"));
    if (MyChatEdit *edit = m_inputFrame ? m_inputFrame->chatEdit() : nullptr)
        edit->onChatDisconnect();
}

void ImFrame::slotUnspeakNotify(bool prohibit)
{
    MyChatEdit *edit = m_inputFrame ? m_inputFrame->chatEdit() : nullptr;
    // The edit and the input frame each hold the mute state. Leaving before either is touched
    // keeps the two in step.
    if (!edit)
        return;
    edit->setUnspeakState(prohibit);
    m_inputFrame->setSelfUnspeak(prohibit);
}

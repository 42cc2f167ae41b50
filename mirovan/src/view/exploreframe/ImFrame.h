#pragma once
// The chat frame of the explore column and of the small-class chat window: the chat page view
// above the chat input, wired to each other, to the business service's picture uploads and to
// the mute notices of the online-member communicator.
#include <QFrame>

class ChatInputFrame;
class ChatWebView;

class ImFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ImFrame(QWidget *parent = nullptr);

    virtual void setup();
    // At class leave: the input is reset, the chat logged out.
    virtual void reset();

    ChatWebView *chatView() const { return m_chatView; }
    ChatInputFrame *inputFrame() const { return m_inputFrame; }

private slots:
    void onChatLogInSuccess();
    void onChatDisconnect();
    void slotUnspeakNotify(bool prohibit);

private:
    ChatWebView *m_chatView = nullptr;
    ChatInputFrame *m_inputFrame = nullptr;
    bool m_selfMuted = false;
};

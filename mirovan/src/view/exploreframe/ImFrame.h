#pragma once
// The chat frame of the explore column and of the small-class chat window: the chat page view
// above the chat input, wired to each other, to the business service's picture uploads and to
// the mute notices of the online-member communicator.
#include <QFrame>

#include <QPointer>

class ChatInputFrame;
class ChatWebView;
class SnapImageViewer;

class ImFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ImFrame(QWidget *parent = nullptr);

    virtual void setup();
    // At class leave: the input is reset, the chat logged out.
    void reset();

    ChatWebView *chatView() const { return m_chatView; }
    ChatInputFrame *inputFrame() const { return m_inputFrame; }
    SnapImageViewer *imageViewer() const;

public slots:
    void onChatLogInSuccess();
    void onChatDisconnect();
    void slotUnspeakNotify(bool prohibit);
    // A chat picture was clicked: one picture window at a time, web addresses only.
    void slot_imImageViewerClick(QString url, QString filename, int width, int heigh);

private:
    ChatWebView *m_chatView = nullptr;
    ChatInputFrame *m_inputFrame = nullptr;
    QPointer<SnapImageViewer> m_imageViewer;
};

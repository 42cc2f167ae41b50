#pragma once
// The strip under the chat page: the chat editor, the send button and a row of tools (snapshot,
// load image by QR code, and for the teacher the forbid-all button that mutes every student).
// Layout and sizes follow the class mode.
#include <QFrame>
#include <QPointer>

class MyChatEdit;
class QPushButton;
class SnappopupMenu;

class ChatInputFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ChatInputFrame(QWidget *parent = nullptr);

    virtual void setup();
    virtual void reset();
    // Effective before setup.
    virtual void setToolsVisible(bool visible) { m_toolsVisible = visible; }

    MyChatEdit *chatEdit() const { return m_chatEdit; }
    bool isForbiddenAll() const { return m_forbiddenAll; }
    QPushButton *forbiddenButton() const { return m_forbiddenButton; }
    // The one-to-one snapshot menu while it is open; it deletes itself when it closes.
    SnappopupMenu *snapPopupMenu() const;
    // The own user's mute: the picture tools of a student go off while muted.
    void setSelfUnspeak(bool prohibit);
    void updateForbiddenButton(bool forbiddenAll);

public slots:
    void slotUnspeakOpResult(QString targetid, QString unspeak, int result);
    void slotUnspeakList(QString unspeaklist);

protected slots:
    void contentHeighChange(int detHeight);
    virtual int getDefaultHeight();
    void slot_onclickSnapshot();
    void slot_forbidden();
    void slot_loadImageClicked();

protected:
    MyChatEdit *m_chatEdit = nullptr;
    bool m_toolsVisible = true;
    QPushButton *m_forbiddenButton = nullptr;
    bool m_forbiddenAll = false;
    QPointer<SnappopupMenu> m_snapPopupMenu;
};

// Another edition's look: a smaller frame with its own editor style sheets.
class RyChatInputFrame : public ChatInputFrame
{
    Q_OBJECT
public:
    using ChatInputFrame::ChatInputFrame;
    void setup() override;

public slots:
    virtual void changeStyle(bool showHint);

protected slots:
    int getDefaultHeight() override { return 50; }
};

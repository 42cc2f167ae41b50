#pragma once
// The web-page tools of one class board: the dice, sign-in, random roll call, red packet, QR-code
// upload and the watermark. A board creates one (as its child) when it sets up its feature
// sessions: it registers the roll-call and red-packet sessions, routes the classroom commands
// and tool-case requests of the board's role to the tools, and unregisters on leave(). Main
// thread only.
#include "view/randomrollcall/RandomRollCallView.h"
#include "view/redpacket/RedPacketDialog.h"
#include "modules/watermark/WatermarkFrame.h"
#include "view/diceview/DiceDialogManager.h"
#include "view/qrcodeupload/QRCodeDisplayDialog.h"
#include "view/signin/SignInView.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

class RandomRollCallImSession;
class RedPacketImSession;
class QWidget;

class ClassWebTools : public QObject
{
    Q_OBJECT
public:
    // board: the class board (parent of the tools' windows); content: its content widget, the
    // anchor of the tool windows (the board itself when null).
    explicit ClassWebTools(QWidget *board, QWidget *content = nullptr);
    ~ClassWebTools() override;

    // The board's tool anchor (the widget it also places the timer on): the sign-in window is
    // centred on it and kept inside it; the content widget while none is set.
    void setToolAnchor(QWidget *anchor) { m_toolAnchor = anchor; }

    // The widgets a student's red packet covers, the first visible one of them (the content
    // widget while none are set); fitRedPacket lays an open packet over it again.
    void setRedPacketAreas(const QList<QWidget *> &areas);
    void fitRedPacket();

    // Registers the roll-call and red-packet sessions with the classroom session; done at
    // construction, and again by the board when it enters a class after a leave.
    void enter();
    // Unregisters the tool sessions and closes the tools; the board calls it when leaving.
    void leave();
    // Class reset and end: the dice close everywhere.
    void reset();

    // Teacher's entries (the tool case also reaches them through the NotificationCenter).
    void onClickDice();
    void openSignIn();
    void openRandomRollCall();
    void openRedPacket();
    // A teacher's board that has entered the media room in class mode 4: a red packet that ran
    // when the teacher left comes back within 180 seconds.
    void restoreRedPacket();
    // Anyone: the QR-code upload for "im" (chat) or "dablo" (whiteboard), its dialog under
    // parent (none while a remote screen share covers the board).
    void scanUpload(const QString &provider, QWidget *parent);
    // Creates the watermark in host the first time the class has a watermark text, then passes
    // text and interval; null while there is none.
    WatermarkFrame *updateWatermark(QWidget *host);

    DiceDialogManager *diceManager() const { return m_dice; }
    SignInView *signInView() const { return m_signIn; }
    RandomRollCallView *rollCallView() const { return m_rollCall; }
    RedPacketDialog *redPacketDialog() const { return m_redPacket; }
    QRCodeDisplayDialog *qrCodeDialog() const { return m_qrCode; }
    WatermarkFrame *watermark() const { return m_watermark; }
    std::shared_ptr<RandomRollCallImSession> rollCallSession() const { return m_rollCallSession; }
    RedPacketImSession *redPacketSession() const { return m_redPacketSession.get(); }

signals:
    // For the seat strip's slot_showRandomRollCallStudent: a picked student's seat mark.
    void signal_showRandomRollCallStudent(QString studentId, bool show);

private slots:
    void onRecievedDiceCmd(const QString &command, const QString &version);
    // A student's client told of a tool it has no session for names the tool in a toast.
    void slot_onRecievedUnKnownCmd(const QString &api, const QString &message);
    void slot_randomRollCallStart(QString rollcallid, QString studentlist);
    void slot_randomRollCallClose();
    void slot_redPacketStart(QString msg);
    void slot_redPacketAward(QString msg);
    void slot_redPacketStop(QString msg);

private:
    DiceDialogManager *dice();
    RandomRollCallView *newRollCallView();
    RedPacketDialog *newRedPacketDialog();

    QPointer<QWidget> m_board;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_toolAnchor;
    QList<QPointer<QWidget>> m_redPacketAreas;
    QPointer<DiceDialogManager> m_dice;
    QPointer<SignInView> m_signIn;
    QPointer<RandomRollCallView> m_rollCall;
    QPointer<RedPacketDialog> m_redPacket;
    QPointer<QRCodeDisplayDialog> m_qrCode;
    QPointer<WatermarkFrame> m_watermark;
    std::shared_ptr<RandomRollCallImSession> m_rollCallSession;
    std::unique_ptr<RedPacketImSession> m_redPacketSession;
    bool m_registered = false;
};

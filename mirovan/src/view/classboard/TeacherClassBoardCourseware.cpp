// The teacher board's side of the students' courseware traffic: their playback positions, the
// messages of their H5 pages, the page commands of the authorised student, and the note board's
// answer to a student's state request.
#include "view/classboard/TeacherClassBoard.h"

#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/ImSessionToolBase.h"
#include "adapter/imsession/NotificationCenter.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/cef-web-adapter/CefWebPPTAdapter.h"
#include "view/dialog/ConfirmDialog.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject parsed(const QString &msg)
{
    return QJsonDocument::fromJson(msg.toUtf8()).object();
}

// A student in the class, as the server names the sender.
bool isPresentStudent(const QString &senderId)
{
    const UserState *state = senderId.isEmpty() ? nullptr : UserManager::instance()->findUserState(senderId);
    return state && state->isOnline();
}

// "mm : ss" of whole seconds.
QString progressText(int seconds)
{
    return QString::asprintf("%02d : %02d", seconds / 60, seconds % 60);
}

// The classroom session removes a tool by its api, whichever tool it holds: this one leaves only
// while it is the one registered, and as it goes, so the session never holds a tool that is gone.
class BoardNoteSession : public ImSessionNoteBoard
{
public:
    using ImSessionNoteBoard::ImSessionNoteBoard;
    ~BoardNoteSession() override { leave(); }

    void enter()
    {
        if (DefaultImSession *session = DefaultImSession::instance()) {
            session->registerToolSession(this);
            registered_ = true;
        }
    }
    void leave()
    {
        DefaultImSession *session = DefaultImSession::instance();
        if (registered_ && session)
            session->unregisterToolSession(this);
        registered_ = false;
    }

private:
    bool registered_ = false;
};

} // namespace

void TeacherClassBoard::handleAVDocProgressFeedbackCommand(const QString &msg, const QString &senderId)
{
    qDebug().noquote() << "TeacherClassBoard::handleAVDocProgressFeedbackCommand: " + loggedMessage(msg);
    const QJsonObject command = parsed(msg);
    DocContainer *container = docManager_ ? docManager_->findDoc(command.value(QStringLiteral("docID")).toString()) : nullptr;
    if (!container || !container->item()) {
        qDebug() << " -- doc has removed";
        return;
    }
    const QString from = command.value(QStringLiteral("from")).toString();
    const int position = command.value(QStringLiteral("position")).toVariant().toInt();
    qDebug().noquote()
        << QStringLiteral("-- fromUserId=%1, position=%2").arg(loggedMessage(from), QString::number(position));
    // The answer names its own sender; a position for somebody else is not shown.
    if (!isPresentStudent(senderId) || from != senderId) {
        qWarning().noquote() << "TeacherClassBoard::handleAVDocProgressFeedbackCommand: not from a present student: " +
                                    loggedMessage(senderId);
        return;
    }
    if (position < 0) {
        qWarning().noquote() << "TeacherClassBoard::handleAVDocProgressFeedbackCommand: bad position: " + loggedMessage(msg);
        return;
    }
    ActorsPreviewFrame *seats = actorsPreviewFrame();
    PreviewVideoHolder *seat = seats ? seats->getActorPreviewByType(from, 3) : nullptr;
    if (!seat && seats)
        seat = seats->findActorPreview(from, StreamType(3));
    const User *user = seat ? seat->user() : nullptr;
    if (!user)
        return;
    avProgressLines_.insert(from, QStringLiteral("%1: %2").arg(user->getName(), progressText(position)));
    const QString text = avProgressLines_.values().join(QLatin1Char('\n'));
    // Every student answers the same request: one tip lists them all, whatever arrives while it is open.
    if (avProgressDialog_) {
        avProgressDialog_->setText(text);
        return;
    }
    ConfirmDialog *dialog = ConfirmDialog::create(nullptr, ConfirmDialog::TipKind, true);
    dialog->setText(text);
    avProgressDialog_ = dialog;
    QPointer<TeacherClassBoard> self(this);
    emit NotificationCenter::instance()->signal_showPopWindow(dialog, true);
    dialog->execWaiting();
    emit NotificationCenter::instance()->signal_showPopWindow(dialog, false);
    dialog->deleteLater();
    if (!self)
        return;
    avProgressDialog_ = nullptr;
    avProgressLines_.clear();
}

void TeacherClassBoard::handleDocSendMessageCommand(const QString &msg, const QString &senderId)
{
    qDebug().noquote() << "TeacherClassBoard::handleDocSendMessageCommand:" + loggedMessage(msg);
    if (!isPresentStudent(senderId)) {
        qWarning().noquote() << "TeacherClassBoard::handleDocSendMessageCommand: not from a present student: " +
                                    loggedMessage(senderId);
        return;
    }
    const QJsonObject command = parsed(msg);
    const QJsonObject content = command.value(QStringLiteral("content")).toObject();
    const QString docId = command.value(QStringLiteral("docID")).toString();
    if (docId.isEmpty() || !content.contains(QStringLiteral("msg")) || !content.contains(QStringLiteral("body")))
        return;
    DocContainer *container = docManager_ ? docManager_->findDoc(docId) : nullptr;
    if (!container || !container->item() || container->item()->docType() != 5)
        return;
    // The page's adapter takes the command apart for its page bridge.
    if (auto *page = qobject_cast<CefWebPPTAdapter *>(container->adapter()))
        page->onOnlineDocCommand(msg);
}

void TeacherClassBoard::slot_receivejspenetratecmd(QString strdocid, int ipageid, int istepid, QString strcmd)
{
    qDebug().noquote() << QStringLiteral("TeacherClassBoard::slot_receivejspenetratecmd %1 %2 %3 %4")
                              .arg(__LINE__)
                              .arg(ipageid)
                              .arg(istepid)
                              .arg(loggedMessage(strcmd));
    auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel());
    if (!panel)
        return;
    SlideAdapter *adapter = docManager_ ? docManager_->currentAdapter() : nullptr;
    // Another document's command would drive the wrong page and lay the wrong drawing over it.
    if (!adapter || adapter->docId() != strdocid) {
        qWarning().noquote() << "TeacherClassBoard::slot_receivejspenetratecmd: not the front document, dropped: " +
                                    loggedMessage(strdocid);
        return;
    }
    // The adapter applies a page command relayed from another participant to its page.
    adapter->pageStepChanged(strcmd);
    panel->showPage(strdocid, ipageid);
}

void TeacherClassBoard::attachNoteBoardSession()
{
    if (!noteBoardSession_) {
        auto *session = new BoardNoteSession(this);
        noteBoardSession_ = session;
        connect(session, &ImSessionNoteBoard::signal_syncNoteState, this, &TeacherClassBoard::slot_syncNote);
        // Out of the classroom session's tools when the board leaves its class.
        connect(NotificationCenter::instance(), &NotificationCenter::signal_aboutToleaveRoom, session,
                [session] { session->leave(); });
    }
    static_cast<BoardNoteSession *>(noteBoardSession_.data())->enter();
}

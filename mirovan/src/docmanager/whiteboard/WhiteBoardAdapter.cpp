#include "docmanager/whiteboard/WhiteBoardAdapter.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "docmanager/MutiDocManager.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/serialization/serializationCenter.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuRoom.h"

#include <QDataStream>
#include <QDebug>
#include <QTimer>

#include <QWidget>

WhiteBoardAdapter::WhiteBoardAdapter(const QString &docId, QWidget *container) : SlideAdapter(docId, container)
{
    board_ = new QWidget(container);
    ClientContext *context = ClientContext::instance();
    QString background = context ? context->getConfigValue(QStringLiteral("whiteboardBackground")) : QString();
    if (background.isEmpty())
        background = QStringLiteral("white");
    board_->setAttribute(Qt::WA_StyledBackground);
    board_->setStyleSheet(QStringLiteral("background:%1;").arg(background));
}

WhiteBoardAdapter::~WhiteBoardAdapter()
{
    close();
}

bool WhiteBoardAdapter::openPresentation(const QString &path)
{
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    if (!user || !user->isTeacher())
        return true;
    serializationCenter::instance()->savePageId(path, QStringLiteral("0"));
    QTimer::singleShot(kRestoreDelayMs, this, [this, path] { restoreStrokes(path); });
    return true;
}

void WhiteBoardAdapter::restoreStrokes(const QString &path)
{
    if (!board_ || restoreAttempts_ >= kRestoreAttempts)
        return;
    serializationCenter *store = serializationCenter::instance();
    const QByteArray strokes = store->getVirovovuData(QStringLiteral("0"), path);
    WhiteBoardPanel *panel = MutiDocManager::instance()->whiteBoardPanel();
    QSharedPointer<VirovovuRoom> room = panel ? panel->virovovuRoom() : QSharedPointer<VirovovuRoom>();
    if (strokes.size() <= 4 || !room)
        return;
    ClassEntry *entry = ClientContext::instance() ? ClientContext::instance()->getCurrentClass() : nullptr;
    if (!entry || (entry->getStatus() != 1 && entry->getStatus() != 2))
        return;
    DefaultImSession *session = DefaultImSession::instance();
    const bool running = entry->getStatus() == 2;
    VirovovuContext *board = room->contextByDocId(docId());
    // In a running class the students pull the restored page when the notice reaches them: it
    // goes out only once the whiteboard room is entered and the session started, as on a teacher's
    // return to his class, so the restore waits for both.
    if (!board || !board->area() || (running && (!room->isEntered() || !session || !session->isSessionStarted()))) {
        ++restoreAttempts_;
        QTimer::singleShot(kRestoreDelayMs, this, [this, path] { restoreStrokes(path); });
        return;
    }
    qDebug().noquote() << QStringLiteral("WhiteBoardAdapter::restoreStrokes: docId=%1, students told: %2")
                              .arg(docId(), running ? QStringLiteral("1") : QStringLiteral("0"));
    QDataStream in(strokes);
    board->area()->unSerializePage(&in, 0, running);
    store->clearDocEntryKey(QStringLiteral("0"), path);
}

void WhiteBoardAdapter::show()
{
    if (board_)
        board_->show();
}

void WhiteBoardAdapter::hide()
{
    if (board_)
        board_->hide();
}

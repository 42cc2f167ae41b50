#include "docmanager/whiteboard/WhiteBoardAdapter.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "docmanager/DocWhiteboard.h"
#include "docmanager/MutiDocManager.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/serialization/serializationCenter.h"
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
    if (!board_)
        return;
    if (restoreAttempts_ >= kRestoreAttempts || joinWaits_ >= kJoinWaits) {
        qWarning().noquote() << QStringLiteral("WhiteBoardAdapter::restoreStrokes: given up, docId=%1, attempts %2, "
                                               "waits for the rooms %3")
                                    .arg(docId(), QString::number(restoreAttempts_), QString::number(joinWaits_));
        return;
    }
    serializationCenter *store = serializationCenter::instance();
    const QByteArray strokes = store->getVirovovuData(QStringLiteral("0"), path);
    if (strokes.size() <= 4) {
        qDebug().noquote() << QStringLiteral("WhiteBoardAdapter::restoreStrokes: nothing saved for docId=%1").arg(docId());
        return;
    }
    ClassEntry *entry = ClientContext::instance() ? ClientContext::instance()->getCurrentClass() : nullptr;
    if (!entry || (entry->getStatus() != 1 && entry->getStatus() != 2))
        return;
    DocWhiteboard *panel = MutiDocManager::instance()->whiteBoardPanel();
    QSharedPointer<VirovovuRoom> room = panel ? panel->virovovuRoom() : QSharedPointer<VirovovuRoom>();
    DefaultImSession *session = DefaultImSession::instance();
    const bool running = entry->getStatus() == 2;
    // In a running class the students pull the restored page when the notice reaches them: it
    // goes out only once the whiteboard room is entered and the session started, as on a teacher's
    // return to his class, so the restore waits for both. That wait is the join's, which takes
    // longer than the few attempts kept for a drawing area: it has a bound of its own, or the
    // saved strokes were lost on a slow return.
    if (!room || (running && (!room->isEntered() || !session || !session->isSessionStarted()))) {
        ++joinWaits_;
        QTimer::singleShot(kRestoreDelayMs, this, [this, path] { restoreStrokes(path); });
        return;
    }
    VirovovuContext *board = room->contextByDocId(docId());
    if (!board || !board->area()) {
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

// The page's side of the room: strokes and commands of other users on the shown page, and the
// page stream, the local page cache and the static strokes fetched from the server.
#include "control/PageRender.h"

#include <QSet>

#include "data/MouseMoveData.h"
#include "data/StreamBounds.h"
#include "interface/PageData.h"
#include "interface/VirovovuLog.h"
#include "model/TextureStroke.h"
#include "user/EventDispatcher.h"
#include "user/GlobalManager.h"
#include "user/IManager.h"
#include "user/RoomData.h"
#include "view/IVirovovu.h"
#include "view/VirovovuArea.h"

#include <QDataStream>
#include <QSet>
#include <QUndoStack>

#include <algorithm>

// Applies what the server and the other users send to the stroke list m_strokes and repaints the
// parts that changed. A live record goes through pushStokeToList, which extends the stroke with
// the same author and stroke id or builds a new one, while receiveCommand flags, changes or drops
// strokes already listed. Loading a whole page, from a stream or from pulled records, clears the
// list, fills it again and raises m_strokeCounter past the ids of own strokes. Freehand strokes
// from a pull are remembered in m_pulled until their next live record, which may repeat points
// they already hold.
StrokePtr PageRender::findStroke(int userId, int strokeId) const
{
    for (const StrokePtr &stroke : m_strokes) {
        const BrushDataPtr &data = stroke->data();
        if (data && data->userId() == userId && data->strokeId() == strokeId)
            return stroke;
    }
    return StrokePtr();
}

// Searches from the back, so of two strokes with the same author and id the later one wins: with
// matches at positions 2 and 7 this returns 7, while findStroke returns 2.
StrokePtr PageRender::findLastStroke(int userId, int strokeId) const
{
    for (int i = m_strokes.size() - 1; i >= 0; --i) {
        const BrushDataPtr &data = m_strokes.at(i)->data();
        if (data && data->userId() == userId && data->strokeId() == strokeId)
            return m_strokes.at(i);
    }
    return StrokePtr();
}

void PageRender::removeStrokesNotLive()
{
    dropStrokesIf([](const StrokePtr &s) { return !s->data()->isLive(); });
}

// Only image strokes need the view and the repaint signal here; other pen types are left as they
// are. Without connectRepaint, a repaint request from the stroke does not reach the page through
// this method.
void PageRender::attachPicture(const StrokePtr &stroke, bool connectRepaint)
{
    if (stroke->data()->pen().type != PenImage)
        return;
    stroke->setView(m_view);
    if (connectRepaint)
        connect(stroke.data(), &Stroke::signal_strokeInRectNeedPaint, this, &PageRender::strokeInRectNeedPaint);
}

// Keeps m_strokeCounter above the own ids seen: with the counter at 5, own id 9 raises it to 10
// and own id 3 leaves it at 5. Ids of others don't count, as a stroke is identified by author and
// id together.
void PageRender::raiseStrokeCounter(const BrushData &record)
{
    if (record.userId() == localUserId())
        m_strokeCounter = std::max(m_strokeCounter, record.strokeId() + 1);
}

void PageRender::receiveStroke(BrushDataPtr record)
{
    pushStokeToList(record);
}

// Keeps the author's pointer in step with a freehand stroke: the start opens a draw report, later
// points move the cursor and the end closes the report. A record of another pen type closes it at
// once.
void PageRender::followRemoteDrawing(const BrushData &record)
{
    if (record.pen().type != PenPen) {
        finishDrawReport(false);
        return;
    }
    if (record.action() == ActionStart) {
        startDrawReport(false, record.pen());
        return;
    }
    const bool moved = record.action() == ActionContinue || record.action() == ActionEnd;
    if (!moved)
        return;
    // Cursor records are keyed by the user id written as text. For an author without one, nothing
    // is moved and no report is closed.
    const auto entry = m_cursorRecords.find(QString::number(record.userId()));
    if (entry == m_cursorRecords.end())
        return;
    if (!record.points().isEmpty() && m_pageData) {
        const Point last = record.lastPoint();
        entry->second->x = last.x;
        entry->second->y = last.y;
        if (m_view)
            m_view->updateUserCursor(entry->second.get(), m_pageData->areaWidth, m_pageData->areaHeight);
    }
    // Handled after the move above, since an end can carry points too. The erase invalidates
    // entry, so it must not be used afterwards.
    if (record.action() == ActionEnd) {
        m_cursorRecords.erase(entry);
        finishDrawReport(false);
    }
}

// Trims from the record the points at its front that the stroke already has at its back. Held A B
// C D and incoming C D E: an overlap of 3 fails, 2 matches, and only E stays in the record.
// Without a match the record is unchanged.
void PageRender::dropPulledOverlap(const StrokePtr &stroke, BrushData &record)
{
    // Taking the stroke out of the set makes this a one-time check: points repeated in later
    // records are kept as drawn.
    if (!m_pulled.remove(stroke))
        return;
    const QList<Point> &held = stroke->data()->points();
    const QList<Point> &incoming = record.points();
    // The longest overlap is tried first. With A A held and A A B incoming, starting at 1 would
    // leave A B and double a point; starting at 2 leaves B.
    for (int overlap = std::min(held.size(), incoming.size()); overlap > 0; --overlap) {
        if (std::equal(incoming.cbegin(), incoming.cbegin() + overlap, held.cend() - overlap)) {
            record.setPoints(incoming.mid(overlap));
            return;
        }
    }
}

void PageRender::pushStokeToList(BrushDataPtr record)
{
    // Runs before the lookup, so the pointer also follows records that are dropped further down
    // for lack of a matching stroke.
    followRemoteDrawing(*record);
    const int action = record->action();
    const bool fromOther = record->userId() != localUserId();

    if (StrokePtr stroke = findStroke(record->userId(), record->strokeId())) {
        const bool isText = stroke->data()->pen().type == PenText;
        QRect dirty;
        if (isText) {
            // Taken before the record is applied: a text can shrink or move, and its old area must
            // be repainted along with the new one.
            dirty = stroke->boundingRect();
            if (action == ActionRemove) {
                dropStroke(stroke);
                // A text removed while typed leaves the top layer's set too, not held there for good.
                m_inProgress.remove(stroke);
                repaint(&dirty);
                requestUpdate(&dirty);
                return;
            }
            if (fromOther)
                record->setRemote(true);
        }
        // A stroke from a pull already holds the first points of its next record: not doubled.
        dropPulledOverlap(stroke, *record);
        stroke->setView(m_view);
        // The returned rectangle covers what this record changed. Freehand strokes use it below to
        // refresh just the new segment instead of the whole stroke.
        const QRect changed = stroke->compoundStoke(record, m_pageState != StateHidden);
        const bool freehand = stroke->data()->pen().type == PenPen;
        if (!freehand)
            stroke->updateGeometry();
        dirty = isText ? dirty.united(stroke->boundingRect()) : stroke->boundingRect();

        if (isText) {
            // At its start or end a text belongs to the base layer. Setting m_remoteTextFresh
            // makes the next content change lift it off that layer again.
            if (action == ActionStart || action == ActionTextFinished) {
                m_inProgress.remove(stroke);
                repaint(&dirty);
                m_remoteTextFresh = true;
            } else {
                if (m_remoteTextFresh) {
                    // Lifted onto the top layer: the base layer is painted once without it.
                    m_remoteTextFresh = false;
                    // The deleted flag is borrowed to keep the text out of this one repaint. It
                    // must be cleared right after, or the text would stay marked as deleted.
                    stroke->data()->setFlag(FlagDeleted, true);
                    repaint(&dirty);
                    stroke->data()->setFlag(FlagDeleted, false);
                }
                m_inProgress.insert(stroke);
                repaintStrokes(nullptr, &dirty, BaseLayer);
            }
            requestUpdate(&dirty);
        } else if (freehand) {
            // Until the end arrives only the new segment is refreshed; the end repaints the stroke
            // over its full bounds.
            if (action == ActionEnd) {
                repaintAdded(stroke, &dirty);
                requestUpdate(&dirty);
            } else {
                QRect segment = changed;
                requestUpdate(&segment);
            }
        } else {
            const QList<StrokePtr> one{stroke};
            repaintStrokes(&one, &dirty, BaseLayer);
            requestUpdate(&dirty);
        }
        return;
    }

    // A continuation of an unknown stroke has nothing to join, so it is logged and dropped. While
    // the page has no strokes this check is skipped and a stroke is built from whatever record
    // comes.
    if (action != ActionEnd && action != ActionStart && action != ActionTextFinished && !m_strokes.isEmpty()) {
        VLOG("**********dismatch message userid: %d, strokeid: %d, status: %d.", record->userId(),
            record->strokeId(), action);
        return;
    }
    if (fromOther)
        record->setRemote(true);
    StrokePtr stroke = m_strokeFactory.CreateStroke(record, m_pageData);
    if (!stroke)
        return;
    attachPicture(stroke, true);
    stroke->updateGeometry();
    const QRect dirty = stroke->boundingRect();
    addStroke(stroke);
    repaintAdded(stroke, &dirty);
    requestUpdate(&dirty);
}

void PageRender::receiveCommand(CmdData *command)
{
    const int author = command->userId();
    QRect dirty;
    // Applies a change to the listed strokes and collects their bounds in dirty. Ids are matched
    // per author unless anyAuthor is set: then id 4 selects that stroke of user 7 and of user 9
    // alike.
    const auto eachListed = [&](bool anyAuthor, const std::function<void(const StrokePtr &)> &apply) {
        for (int id : command->strokeIds()) {
            for (const StrokePtr &stroke : qAsConst(m_strokes)) {
                const BrushDataPtr &data = stroke->data();
                if (data->strokeId() == id && (anyAuthor || data->userId() == author)) {
                    apply(stroke);
                    dirty = dirty.united(stroke->boundingRect());
                }
            }
        }
    };

    // Cases that break share the repaint of dirty after the switch; those that return have done
    // their own painting or need none from here.
    switch (command->type()) {
    case CmdDrawToggle:
        eachListed(false, [&](const StrokePtr &s) { s->data()->setFlags(command->flag()); });
        break;
    case CmdMove:
    case CmdChange:
        for (const BrushDataPtr &record : command->strokes()) {
            // Only ever raised: a copy of an own stroke that the mover held as remote stays so, as
            // its author becomes the mover.
            if (record->userId() != localUserId())
                record->setRemote(true);
            record->setUserId(author);
            // Looked up under the new author, so a record without a listed stroke of that author
            // and id changes nothing. Bounds are joined before and after setData, to repaint both
            // the old place and the new.
            if (const StrokePtr stroke = findLastStroke(author, record->strokeId())) {
                dirty = dirty.united(stroke->boundingRect());
                stroke->setData(record);
                dirty = dirty.united(stroke->boundingRect());
            }
        }
        break;
    case CmdDelete: {
        QRegion shown;
        bool onTop = false;
        eachListed(false, [&](const StrokePtr &s) {
            // The same command deletes and restores, depending on whether its flag holds
            // FlagDeleted. The stroke stays in the list either way.
            s->data()->setFlag(FlagDeleted, command->flag() & FlagDeleted);
            shown += shownOnBase(s.data());
            // A stroke being drawn or selected may also show on the top layer, so a single one of
            // them forces the full repaint below.
            onTop = onTop || m_inProgress.contains(s) || m_selection.contains(s);
        });
        if (onTop || dirty.isEmpty())
            break;
        // Only the base layer shows them: the top layer stays as it is.
        repaintBase(shown, inProgressObjects());
        requestUpdate(&dirty);
        setLiftPending();
        return;
    }
    case CmdClear: {
        m_undoStack->clear();
        const bool clearing = command->flag() & FlagCleared;
        // Must precede the flagging below: strokes cleared by this command stay listed, so a later
        // one without FlagCleared can show them again.
        if (clearing)
            removeStrokesNotLive();
        if (m_view) {
            m_view->cancelTextEdit();
            if (auto *area = dynamic_cast<VirovovuArea *>(m_view))
                area->clearUserCache();
        }
        // Puts a non-empty text still being edited back into m_strokes if it is absent, before the
        // flags are set, so that the clear can reach it.
        abandonTextEdit();
        if (m_owner && m_owner->getGlobalManager() && m_owner->getGlobalManager()->getEventDispatcher())
            m_owner->getGlobalManager()->getEventDispatcher()->finishPendingDraw();
        eachListed(true, [&](const StrokePtr &s) { s->data()->setFlag(FlagCleared, clearing); });
        repaint(&dirty);
        // Shown again even while the page is hidden.
        if (m_view)
            m_view->updateRect(&dirty);
        return;
    }
    // Unlike a delete, which only sets a flag, this takes the author's strokes out of the list.
    case CmdDrop: {
        const QList<int> &ids = command->strokeIds();
        dropStrokesIf([&](const StrokePtr &s) {
            return s->data()->userId() == author && ids.contains(s->data()->strokeId());
        });
        return;
    }
    default:
        return;
    }
    repaint(&dirty);
    requestUpdate(&dirty);
}

// Writes the count as qint32 and then the records in list order, the layout readRecords expects.
// Strokes flagged as deleted or cleared are written too while they are listed.
void PageRender::serialization(QDataStream &stream)
{
    stream << qint32(m_strokes.size());
    for (const StrokePtr &stroke : qAsConst(m_strokes))
        stream << stroke->data().data();
}

QList<BrushDataPtr> PageRender::readRecords(QDataStream &stream)
{
    QList<BrushDataPtr> records;
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok) {
        VLOG("page stream ends before its stroke count");
        return records;
    }
    // Checked before anything is allocated, so a damaged count cannot drive the loop. The sign is
    // tested before the cast, which would turn -1 into 18446744073709551615.
    if (count < 0 || !countFits(stream, quint64(count), BrushData::MinWireSize)) {
        VLOG("page stream announces %d strokes, more than it holds", count);
        return records;
    }
    for (qint32 i = 0; i < count; ++i) {
        BrushDataPtr record(new BrushData);
        stream >> record.data();
        // After an unreadable record the start of the next one is unknown, so reading stops. The
        // earlier ones are kept: a stop at i = 3 returns three records.
        if (record->isRefused()) {
            VLOG("page stream stops at an unreadable record %d of %d", i, count);
            break;
        }
        records.append(record);
    }
    return records;
}

// Replaces the page's strokes. The list is cleared before reading, so a stream whose count is
// refused leaves the page empty.
void PageRender::readStream(QDataStream &stream, bool fromLocalCache)
{
    clearStrokes();
    const QString docId = m_pageData ? m_pageData->docId : QString();
    QRect dirty;
    for (const BrushDataPtr &record : readRecords(stream)) {
        if (record->userId() == localUserId()) {
            record->setRemote(false);
            // Raised above the id, not counted: counting would hand out loaded ids again.
            raiseStrokeCounter(*record);
        } else {
            record->setRemote(true);
        }
        record->setDocId(docId);
        if (!fromLocalCache)
            VLOG("PageTypeId=%s", VTEXT(docId));
        StrokePtr stroke = m_strokeFactory.CreateStroke(record, m_pageData);
        if (!stroke) {
            VLOG("stroke is null");
            continue;
        }
        stroke->updateGeometry();
        dirty = dirty.united(stroke->boundingRect());
        attachPicture(stroke, !fromLocalCache);
        if (fromLocalCache || record->pen().type != PenImage)
            addStroke(stroke);
    }
    // The layers may show what these strokes stand for: none is drawn over them.
    m_index.markAllPainted();
    VLOG("stroke num: %d", m_strokes.size());
    if (fromLocalCache)
        VLOG("PageTypeId=%s", VTEXT(docId));
    repaint(&dirty);
    requestUpdate(&dirty);
}

void PageRender::unSerialization(QDataStream &stream)
{
    readStream(stream, false);
}

void PageRender::unSerializationFromLocal(QDataStream &stream)
{
    readStream(stream, true);
}

void PageRender::unSerialization(QList<BrushDataPtr> records, bool show)
{
    // Own strokes the server does not know yet (drawn while the room was disconnected) stay.
    QList<StrokePtr> ownUnknown;
    const int self = localUserId();
    QSet<int> knownOwn;
    for (const BrushDataPtr &record : qAsConst(records))
        if (record && record->userId() == self)
            knownOwn.insert(record->strokeId());
    // Collected before clearStrokes, and the shared pointers keep these strokes alive through it.
    // With own strokes 4, 5 and 6 on the page and 4 and 5 in the records, only 6 is carried over.
    for (const StrokePtr &stroke : qAsConst(m_strokes)) {
        const BrushDataPtr &data = stroke->data();
        if (data->userId() == self && !knownOwn.contains(data->strokeId()))
            ownUnknown.append(stroke);
    }
    clearStrokes();
    m_pulled.clear();
    for (const BrushDataPtr &record : qAsConst(records)) {
        StrokePtr stroke = record ? m_strokeFactory.CreateStroke(record, m_pageData) : StrokePtr();
        if (!stroke) {
            VLOG("waring: static stroke unserialization, stroke ptr is NULL");
            continue;
        }
        if (show)
            stroke->updateGeometry();
        attachPicture(stroke, true);
        raiseStrokeCounter(*record);
        if (record->pen().type == PenPen)
            m_pulled.insert(stroke);
        addStroke(stroke);
    }
    // Added after the pulled strokes, so they come last in the list. The counter is raised for
    // them as well, or a new stroke could get an id already in use.
    for (const StrokePtr &stroke : qAsConst(ownUnknown)) {
        raiseStrokeCounter(*stroke->data());
        addStroke(stroke);
    }
    m_index.markAllPainted();
    VLOG("stroke num: %d", m_strokes.size());
    if (show) {
        repaint(nullptr);
        // A page that isn't shown skips geometry and painting during the load and only notes that
        // a refresh is due.
        requestUpdate(nullptr);
    } else if (!m_strokes.isEmpty()) {
        m_refreshPending = true;
    }
}

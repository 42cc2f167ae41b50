/*
 * Holds the strokes of a page and paints them on two layers: settled strokes on the base layer,
 * strokes in progress, selection frames and the selection band on the top layer. A full or partial
 * repaint clears and redraws both; repaintAdded and repaintRemoved avoid that where they can by
 * means of underlays, the base pixels saved from beneath a stroke before it was drawn.
 * baseChanging has to run before the base layer changes, or an outdated underlay would be put back
 * later. The stroke list and the index change together in addStroke, dropStroke and clearStrokes,
 * as painting order and hit rectangles come from the index. A hidden page is not painted; a change
 * then only discards its kept layer, so the next show repaints it.
 */
#include "control/PageRender.h"

#include "control/LayerCache.h"
#include "data/MouseMoveData.h"
#include "interface/PageData.h"
#include "interface/VirovovuLog.h"
#include "model/StrokeGeometry.h"
#include "model/DrawCommand.h"
#include "model/TextChangedCommand.h"
#include "user/BoardBackend.h"
#include "user/GlobalManager.h"
#include "user/IManager.h"
#include "user/RoomData.h"
#include "view/IVirovovu.h"
#include "view/VirovovuArea.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QUndoStack>

#include <algorithm>

const char PageRender::ClipboardMarker[] = "application/x-virovovu-content";

DrawReport::DrawReport(const char *t) : tag(QString::fromLatin1(t)), baseTime(QDeadlineTimer::current().deadline()) {}

int DrawReport::sinceBase() const
{
    // Both readings come from the same clock in milliseconds, so the difference is the time passed
    // since baseTime.
    return int(QDeadlineTimer::current().deadline() - baseTime);
}

PageRender::PageRender(IManager *owner)
    : m_owner(owner)
    , m_undoStack(new QUndoStack)
    , m_lastCursorSend(QDateTime::currentDateTime())
{
    GlobalManager *global = owner ? owner->getGlobalManager() : nullptr;
    // Page data and room data are taken once, here; the room itself is asked for through the owner
    // at each use in backend().
    if (global) {
        m_pageData = global->getPageData();
        m_roomData = global->getRoomData();
    }
    if (m_roomData) {
        m_drawEnabled = m_roomData->isDrawEnabled();
        connect(m_roomData, &RoomData::changEnable, this, &PageRender::changeEnbaleDraw);
        connect(m_roomData, &RoomData::changPerimission, this, &PageRender::changePermi);
        connect(m_roomData, &RoomData::sigReconnect, this, &PageRender::roomReconnected);
        connect(m_roomData, &RoomData::onPenChanged, this, &PageRender::onPenChanged);
    }
    connect(this, &PageRender::signal_mouseMoveData, this, &PageRender::sendMouseMoveData);
}

PageRender::~PageRender()
{
    // The cache holds a plain pointer to this page and would call dropKeptLayer on it when
    // trimming, so the entry has to go first.
    if (m_layerCache)
        m_layerCache->forget(this);
    // Commands destroyed with the undo stack neither remove strokes nor send anything now.
    m_pageState = StateDestroying;
    m_cursorRecords.clear();
    m_pageData = nullptr;
    m_undoStack->clear();
    delete m_undoStack;
    m_undoStack = nullptr;
    if (m_drawCommand) {
        VLOG("~PageRender stop current pen draw.");
        m_drawCommand->finish();
        delete m_drawCommand;
        m_drawCommand = nullptr;
    }
    // Only what the library itself put on the clipboard goes; the user's own content stays.
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        if (isOwnClipboardData(clipboard->mimeData()))
            clipboard->clear();
    }
}

void PageRender::markOwnClipboardData(QMimeData *data)
{
    // Only the presence of the format is tested in isOwnClipboardData; the value is not read.
    data->setData(QString::fromLatin1(ClipboardMarker), QByteArray("1"));
}

bool PageRender::isOwnClipboardData(const QMimeData *data)
{
    return data && data->hasFormat(QString::fromLatin1(ClipboardMarker));
}

int PageRender::localUserId() const
{
    return m_roomData ? m_roomData->getUserId() : 0;
}

BoardBackend *PageRender::backend() const
{
    GlobalManager *global = m_owner ? m_owner->getGlobalManager() : nullptr;
    return global ? global->getBackend() : nullptr;
}

BoardBackend *PageRender::syncBackend() const
{
    BoardBackend *room = backend();
    // Null unless the room is syncing, so the send methods built on this do nothing in that case
    // and need no test of their own.
    return room && room->isSyncEnabled() ? room : nullptr;
}

bool PageRender::sendsWholeStrokes() const
{
    BoardBackend *room = backend();
    return room && room->sendsWholeStrokes();
}

bool PageRender::deferUntilCanvas()
{
    // m_view must not be null here; the callers test it first. While the canvas is not ready the
    // paint is given up, and a full repaint follows when paintImageLoaded arrives. The unique
    // connection lets many paints wait for that one signal without repeating the repaint.
    if (!m_view->waitForCanvas())
        return false;
    if (m_roomData)
        connect(m_roomData, &RoomData::paintImageLoaded, this, &PageRender::onStrokeRepaint, Qt::UniqueConnection);
    return true;
}

void PageRender::setLiftPending()
{
    m_moveLiftPending = true;
    m_resizeLiftPending = true;
}

void PageRender::setView(IVirovovu *view)
{
    if (view != m_view) {
        // The kept layer and the underlays are pixels of the old view. Setting the same view again
        // leaves them alone, which matters because showing and loading a page can do that.
        dropKeptLayer();
        baseChanging(nullptr);
    }
    m_view = view;
}

void PageRender::addStroke(const StrokePtr &stroke)
{
    // The list runs from the bottom stroke to the top one, and the index is given the same order.
    m_strokes.append(stroke);
    m_index.append(stroke);
}

void PageRender::dropStroke(const StrokePtr &stroke)
{
    // Underlays know a stroke by its address. One left behind could match another stroke that is
    // later created at the same address.
    forgetUnderlay(stroke.data());
    // The caller's pointer may be the list's own entry.
    const StrokePtr held = stroke;
    // A stroke may be listed twice. Dropping one entry of A, A leaves the other, so the index
    // keeps A; it lets go only with the last entry.
    if (m_strokes.removeOne(held) && !m_strokes.contains(held))
        m_index.remove(held.data());
}

void PageRender::clearStrokes()
{
    baseChanging(nullptr);
    // The index lets go of the strokes while they still live.
    m_index.clear();
    m_strokes.clear();
}

QSet<const Stroke *> PageRender::inProgressObjects() const
{
    QSet<const Stroke *> objects;
    for (const StrokePtr &stroke : m_inProgress)
        objects.insert(stroke.data());
    return objects;
}

void PageRender::drawStroke(Stroke *stroke, int layer)
{
    stroke->draw(m_view, 0, layer);
    // The index remembers where a stroke has been painted on the base layer. shownOnBase and
    // repaintAdded depend on this, so strokes are drawn through this method.
    if (layer == BaseLayer)
        m_index.markPainted(stroke);
}

void PageRender::baseChanging(const QRect *rect)
{
    // Removes the underlays that meet the rectangle, or all of them for null. With one saved at
    // 0,0 and sized 10 by 10, a change at 5,5 of the same size removes it, while one at 20,0
    // leaves it.
    for (auto it = m_underlays.begin(); it != m_underlays.end();) {
        if (!rect || it->rect.intersects(*rect))
            it = m_underlays.erase(it);
        else
            ++it;
    }
}

void PageRender::forgetUnderlay(const Stroke *stroke)
{
    // Taking a stroke off the list paints nothing; only its own saved pixels go.
    m_underlays.erase(std::remove_if(m_underlays.begin(), m_underlays.end(),
                          [&](const Underlay &u) { return u.stroke == stroke; }),
        m_underlays.end());
}

void PageRender::paintSkippedWhileHidden()
{
    // The page has changed without being painted, so a base layer kept from before would show the
    // old state when the page returns.
    if (m_pageState == StateHidden)
        dropKeptLayer();
}

void PageRender::repaint(const QRect *rect)
{
    if (m_pageState == StateHidden)
        paintSkippedWhileHidden();
    if (m_pageState == StateHidden || !m_view || deferUntilCanvas())
        return;
    baseChanging(rect);
    QRect clip = rect ? *rect : QRect();
    // A stroke that meets the rectangle is drawn whole, and the clip cuts it at the edge; without
    // it, pixels outside that were not cleared would be painted a second time. A null rectangle
    // stands for the entire view.
    m_view->clipImage(rect ? &clip : nullptr);
    m_view->clear(rect ? &clip : nullptr, BothLayers);
    drawStrokes(rect);
    drawSelectionFrames(nullptr);
    if (m_bandRect)
        m_view->drawDashRect(*m_bandRect, TopLayer);
    m_view->endPaint();
    setLiftPending();
}

void PageRender::drawStrokes(const QRect *rect)
{
    if (!m_view)
        return;
    // Strokes being moved or edited are painted on the top layer, so that following them does not
    // disturb the base layer.
    const QSet<const Stroke *> lifted = inProgressObjects();
    const auto paint = [&](Stroke *stroke) {
        // A stroke that is not live stays in the list but is not painted.
        if (!stroke->data() || !stroke->data()->isLive())
            return;
        drawStroke(stroke, !lifted.isEmpty() && lifted.contains(stroke) ? TopLayer : BaseLayer);
    };
    if (rect) {
        // The index finds the strokes whose rectangle meets the dirty one, bottom to top.
        for (Stroke *stroke : m_index.query(*rect))
            paint(stroke);
        return;
    }
    for (const StrokePtr &stroke : qAsConst(m_strokes))
        paint(stroke.data());
}

void PageRender::repaintStrokes(const QList<StrokePtr> *strokes, const QRect *rect, int layer)
{
    if (m_pageState == StateHidden)
        paintSkippedWhileHidden();
    if (m_pageState == StateHidden || !m_view || deferUntilCanvas())
        return;
    // Only strokes given for the base layer change it, and they are drawn over what is there
    // without clearing it. With a null list only the top layer is renewed, whatever layer is
    // passed.
    if (strokes && layer == BaseLayer)
        baseChanging(rect);
    QRect clip = rect ? *rect : QRect();
    m_view->clipImage(rect ? &clip : nullptr);
    m_view->clear(rect ? &clip : nullptr, TopLayer);
    const auto paintIn = [&](const QVector<Stroke *> &ordered, int onLayer) {
        for (Stroke *stroke : ordered) {
            if (!stroke->data() || !stroke->data()->isLive())
                continue;
            if (!rect || stroke->boundingRect().intersects(*rect))
                drawStroke(stroke, onLayer);
        }
    };
    if (strokes) {
        // The given list may be in another order than the page; inOrder sorts it so that upper
        // strokes still cover lower ones.
        paintIn(m_index.inOrder(*strokes), layer);
        if (layer == BaseLayer)
            setLiftPending();
    }
    // The top layer was cleared above, so the strokes in progress have to be drawn there again
    // even when other strokes were asked for.
    if (!m_inProgress.isEmpty())
        paintIn(m_index.inOrder(m_inProgress), TopLayer);
    drawSelectionFrames(nullptr);
    if (m_bandRect)
        m_view->drawDashRect(*m_bandRect, TopLayer);
    m_view->endPaint();
}

QRegion PageRender::footprint(const Stroke *stroke)
{
    const QRect bounds = stroke->boundingRect();
    const BrushDataPtr &data = stroke->data();
    const QList<Point> &points = stroke->viewPoints();
    if (stroke->kind() != 0 || !data || data->pen().type != PenPen || points.size() < 2)
        return bounds;
    // A free-hand line shows only along its segments, each with the pen's reach around it.
    const int m = stroke->penMargin();
    QRegion along;
    // For the points 0,0 then 10,0 then 10,10 and a margin of 2, this gives a flat strip from
    // -2,-2 to 12,2 and an upright one from 8,-2 to 12,12. The area around 0,10 stays out, so
    // strokes there need no repaint. normalized handles segments drawn leftwards or upwards.
    for (int i = 1; i < points.size(); ++i)
        along += QRect(toQPoint(points.at(i - 1)), toQPoint(points.at(i))).normalized().adjusted(-m, -m, m, m);
    return along & bounds;
}

QRegion PageRender::shownOnBase(const Stroke *stroke) const
{
    // Painted elsewhere too since it was last taken off: all of those rectangles.
    const QRect covered = m_index.covered(stroke);
    // The narrow footprint is enough only if the stroke was painted nowhere but at its present
    // place. After a move, covered is larger and is taken whole, so no trace stays at the old
    // place.
    return covered == stroke->boundingRect() ? footprint(stroke) : QRegion(covered);
}

bool PageRender::repaintBase(const QRegion &region, const QSet<const Stroke *> &skipped)
{
    if (m_pageState == StateHidden)
        paintSkippedWhileHidden();
    if (m_pageState == StateHidden || !m_view)
        return false;
    // Nothing to paint counts as done, while the false results mean that the base layer still
    // shows the old state; the callers then keep their records of covered areas.
    if (region.isEmpty())
        return true;
    if (deferUntilCanvas())
        return false;
    QRect bounds = region.boundingRect();
    baseChanging(&bounds);
    // Only the drawing widget clips to a region; another view is painted in the whole rectangle.
    auto *area = dynamic_cast<VirovovuArea *>(m_view);
    if (area)
        area->clipRegion(region);
    else
        m_view->clipImage(&bounds);
    m_view->clear(&bounds, BaseLayer);
    // With one rectangle the index query is already exact. With several, the query uses the
    // rectangle around them all, so strokes lying only in the gaps are sorted out here.
    const bool several = area && region.rectCount() > 1;
    for (Stroke *stroke : m_index.query(bounds)) {
        if (!stroke->data() || !stroke->data()->isLive() || skipped.contains(stroke))
            continue;
        if (several && !region.intersects(stroke->boundingRect()))
            continue;
        drawStroke(stroke, BaseLayer);
    }
    m_view->endPaint();
    return true;
}

void PageRender::redrawBaseLayer(const QList<StrokePtr> *except)
{
    // The base layer shows every live stroke outside the in-progress set; without the given
    // strokes it changes only where they have been since they last left it.
    QRegion region;
    QSet<const Stroke *> skipped = inProgressObjects();
    if (except) {
        for (const StrokePtr &stroke : *except) {
            region += shownOnBase(stroke.data());
            skipped.insert(stroke.data());
        }
    }
    // A null list leaves the region empty and returns here, so the loop below never dereferences
    // null.
    if (!repaintBase(region, skipped) || region.isEmpty())
        return;
    // The strokes are now off the base layer, so what was recorded for them is taken out; it would
    // otherwise enlarge the next region for no reason.
    for (const StrokePtr &stroke : *except)
        m_index.takeCovered(stroke.data());
}

void PageRender::repaintDropped(const QList<StrokePtr> &dropped)
{
    QRegion region;
    for (const StrokePtr &stroke : dropped) {
        if (stroke->data() && stroke->data()->isLive())
            region += footprint(stroke.data());
    }
    if (!repaintBase(region, inProgressObjects()))
        return;
    // The base layer shows them only where they are now.
    for (const StrokePtr &stroke : dropped)
        m_index.takeCovered(stroke.data());
}

void PageRender::repaintAdded(const StrokePtr &stroke, const QRect *rect)
{
    if (m_pageState == StateHidden)
        paintSkippedWhileHidden();
    // A stroke in progress belongs on the top layer, and without a rectangle or a live stroke
    // there is nothing to draw over, so these cases take the ordinary repaint.
    if (m_pageState == StateHidden || !m_view || !rect || !stroke || !stroke->data() || !stroke->data()->isLive()
        || m_inProgress.contains(stroke)) {
        repaint(rect);
        return;
    }
    // A stroke drawn over the base layer before, in part (another user's stroke as it began): the
    // pixels saved from under that part take it back, while nothing has been drawn there since.
    auto *area = dynamic_cast<VirovovuArea *>(m_view);
    auto own = m_underlays.end();
    if (m_index.wasPainted(stroke.data())) {
        // The saved part has to lie inside the rectangle, because only there is the stroke drawn
        // again after its earlier part is taken back.
        own = std::find_if(m_underlays.begin(), m_underlays.end(),
            [&](const Underlay &u) { return u.stroke == stroke.data() && rect->contains(u.rect); });
        if (own == m_underlays.end() || !area) {
            repaint(rect);
            return;
        }
    }
    // Drawn over the base layer only while nothing shown there lies above it.
    const QSet<const Stroke *> lifted = inProgressObjects();
    const qint64 order = m_index.order(stroke.data());
    const QVector<Stroke *> near = m_index.query(*rect);
    // For a stroke of order 5, a live neighbour of order 3 lies beneath and does no harm. One of
    // order 8 would wrongly end up under the new stroke, so the rectangle is repainted in full.
    for (Stroke *other : near) {
        if (other != stroke.data() && m_index.order(other) > order && other->data() && other->data()->isLive()
            && !lifted.contains(other)) {
            repaint(rect);
            return;
        }
    }
    // Tested before the underlay is used up, so a paint that has to wait leaves the saved pixels
    // in place.
    if (deferUntilCanvas())
        return;
    if (own != m_underlays.end()) {
        // Copied first, since erasing invalidates the iterator.
        const Underlay earlier = *own;
        m_underlays.erase(own);
        // Has to come before the copy below: the pixels saved there must show the layer without
        // any part of this stroke, or an undo would leave that part behind.
        area->putBaseLayerPart(earlier.rect.topLeft(), earlier.pixels);
    }
    QRect clip = *rect;
    // What lies under the stroke now, for an undo that follows.
    baseChanging(&clip);
    if (area) {
        // Parts of the rectangle outside the layer have no pixels to save; if nothing is left, no
        // underlay is made, and a later removal repaints.
        const QRect saved = clip & area->baseLayer().rect();
        if (!saved.isEmpty()) {
            m_underlays.append({stroke.data(), saved, area->baseLayer().copy(saved)});
            // The number of saved pieces is limited and the oldest goes first. Its stroke only
            // loses the short way: removing it later takes an ordinary repaint.
            if (m_underlays.size() > MaxUnderlays)
                m_underlays.removeFirst();
        }
    }
    m_view->clipImage(&clip);
    // Only the top layer is cleared; the base layer keeps its pixels, and the stroke is drawn over
    // them.
    m_view->clear(&clip, TopLayer);
    if (stroke->boundingRect().intersects(clip))
        drawStroke(stroke.data(), BaseLayer);
    // Strokes in progress near the new one were wiped with the top layer and are drawn again.
    for (Stroke *other : near) {
        if (lifted.contains(other) && other->data() && other->data()->isLive())
            drawStroke(other, TopLayer);
    }
    drawSelectionFrames(nullptr);
    if (m_bandRect)
        m_view->drawDashRect(*m_bandRect, TopLayer);
    m_view->endPaint();
    setLiftPending();
}

void PageRender::repaintRemoved(const StrokePtr &stroke, const QRect *rect)
{
    auto *area = dynamic_cast<VirovovuArea *>(m_view);
    auto under = m_underlays.end();
    // The stroke has to be marked as not live before this call; for a live one the ordinary
    // repaint is taken.
    if (rect && stroke && m_pageState != StateHidden && area && stroke->data() && !stroke->data()->isLive()) {
        // Outside the layer there is nothing to put back.
        const QRect wanted = *rect & area->baseLayer().rect();
        under = std::find_if(m_underlays.begin(), m_underlays.end(),
            [&](const Underlay &u) { return u.stroke == stroke.data() && u.rect.contains(wanted); });
    }
    if (under == m_underlays.end() || deferUntilCanvas()) {
        repaint(rect);
        return;
    }
    // Nothing has changed there since the stroke was drawn over these pixels.
    const Underlay saved = *under;
    m_underlays.erase(under);
    baseChanging(&saved.rect);
    area->putBaseLayerPart(saved.rect.topLeft(), saved.pixels);
    QRect shown = saved.rect;
    // The null list leaves the base layer, just put back, as it is and renews only the top layer
    // over the rectangle.
    repaintStrokes(nullptr, &shown, BaseLayer);
    requestUpdate(&shown);
    setLiftPending();
}

void PageRender::setLayerCache(LayerCache *cache)
{
    // The old cache has to forget this page before the pointer is replaced, or its entry would
    // stay there.
    if (cache != m_layerCache)
        dropKeptLayer();
    m_layerCache = cache;
}

void PageRender::dropKeptLayer()
{
    // Also called by LayerCache when it trims; the page has left the list by then, and forget does
    // nothing.
    m_keptBase = QPixmap();
    if (m_layerCache)
        m_layerCache->forget(this);
}

void PageRender::repaintShown()
{
    auto *area = dynamic_cast<VirovovuArea *>(m_view);
    // The kept layer is put back only if it still fits: same size as the view's base layer and no
    // refresh pending. Otherwise it is discarded and every live stroke is painted.
    const bool keptTrue = area && !m_keptBase.isNull() && !m_refreshPending && m_pageState != StateHidden
        && m_keptBase.size() == area->baseLayer().size();
    if (!keptTrue) {
        dropKeptLayer();
        repaint(nullptr);
        return;
    }
    baseChanging(nullptr);
    area->setBaseLayer(m_keptBase);
    // The view has the pixels now, so the page's hold on them ends and their bytes stop counting
    // against the budget.
    dropKeptLayer();
    // The top layer holds what is being moved, typed or drawn, the frames and the band.
    repaintStrokes(nullptr, nullptr, BaseLayer);
    setLiftPending();
}

void PageRender::drawSelectionFrames(const QRect *rect)
{
    if (m_pageState == StateHidden || !m_view)
        return;
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it) {
        const StrokePtr &stroke = it.key();
        if (!stroke->data() || !stroke->data()->isLive())
            continue;
        if (rect && !it.value()->outerRect().intersects(*rect))
            continue;
        it.value()->draw(m_view);
    }
}

void PageRender::requestUpdate(const QRect *rect)
{
    if (m_pageState == StateHidden || !m_view)
        return;
    QRect area = rect ? *rect : QRect();
    m_view->updateRect(rect ? &area : nullptr);
}

bool PageRender::capture(QPixmap *out)
{
    if (!out) {
        VLOG("capture error, outPixmap is NULL");
        return false;
    }
    if (m_pageState == StateHidden) {
        VLOG("capture error, m_pageState is HIDE");
        return false;
    }
    // A capture does not wait for the canvas as a paint does: it fails at once, and the caller has
    // to try again.
    if (!m_view || m_view->waitForCanvas()) {
        VLOG("capture error, main img is NULL");
        return false;
    }
    // Both layers hold the strokes only while the picture is taken.
    baseChanging(nullptr);
    m_view->clipImage(nullptr);
    m_view->clear(nullptr, BothLayers);
    // Frames and band are left out, so the picture shows strokes alone, those in progress
    // included.
    drawStrokes(nullptr);
    m_view->endPaint();
    m_view->renderTo(out);
    // Brings back the selection frames and the band, which were cleared for the picture.
    repaint(nullptr);
    requestUpdate(nullptr);
    setLiftPending();
    return true;
}

void PageRender::takeSelection(QRect *out)
{
    // Measured before the selection is emptied, as the frames are gone afterwards. out may be null
    // when the caller does not need the area.
    selectionRect(out);
    m_selection.clear();
}

void PageRender::selectionRect(QRect *out) const
{
    QRect united;
    // Starting from an empty rectangle, frames at 0,0 and 20,20, each 10 by 10, give one at 0,0 of
    // 30 by 30. With no selection the result stays empty.
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it)
        united = united.united(it.value()->outerRect());
    if (out)
        *out = united;
}

void PageRender::clearSelection()
{
    QRect r;
    takeSelection(&r);
    if (!r.isEmpty()) {
        // The frames were on the top layer only, so renewing that layer within their area removes
        // them and leaves the base layer alone.
        repaintStrokes(nullptr, &r, BaseLayer);
        requestUpdate(&r);
    }
}

void PageRender::updateGeometry()
{
    // The kept layer was painted with the old geometry and no longer fits. Strokes are updated
    // before their frames, which surround them.
    dropKeptLayer();
    for (const StrokePtr &stroke : qAsConst(m_strokes))
        stroke->updateGeometry();
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it)
        it.value()->update();
}

void PageRender::refreshSelection()
{
    dropKeptLayer();
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it)
        it.value()->invalidate();
    for (const StrokePtr &stroke : qAsConst(m_strokes))
        stroke->updateGeometry();
}

void PageRender::deselectStroke(const StrokePtr &stroke)
{
    // Paints nothing: the frame stays on screen until the caller repaints its area.
    m_selection.remove(stroke);
}

void PageRender::removeStroke(const StrokePtr &stroke)
{
    dropStroke(stroke);
}

void PageRender::resetPage()
{
    // The history goes first, so that no later undo acts on a stroke the page has let go.
    m_undoStack->clear();
    // The frames and lifted strokes go with the strokes: no frame of a stroke gone is painted or grabbed.
    m_selection.clear();
    m_inProgress.clear();
    m_hitAnchor.reset();
    m_hitStroke.reset();
    clearStrokes();
    dropKeptLayer();
    baseChanging(nullptr);
    if (auto *area = dynamic_cast<VirovovuArea *>(m_view))
        area->clearUserCache();
}

void PageRender::initBrushData(BrushDataPtr record)
{
    // reset comes before the fields are set, so that it cannot wipe them. The stroke id is taken
    // from this page's counter, which moves on with each new stroke.
    record->reset();
    record->setStrokeId(m_strokeCounter++);
    if (m_roomData) {
        record->setUserId(m_roomData->getUserId());
        record->setPen(m_roomData->getPen());
    }
    if (m_pageData) {
        record->setAreaWidth(m_pageData->areaWidth);
        record->setAreaHeight(m_pageData->areaHeight);
        record->setPageId(m_pageData->pageId);
        record->setDocId(m_pageData->docId);
    }
    record->setFlag(FlagDrawn, true);
}

void PageRender::sendStroke(BrushDataPtr record)
{
    if (BoardBackend *room = syncBackend())
        room->sendStroke(*record);
}

void PageRender::sendStrokeUpdate(BrushDataPtr record)
{
    if (BoardBackend *room = syncBackend())
        room->sendStrokeUpdate(*record);
}

void PageRender::sendCommand(CmdData *command)
{
    BoardBackend *room = syncBackend();
    if (!room || !m_pageData)
        return;
    // Page, document and user are written over what the command carried, so callers set only the
    // type and what belongs to it. Without page data nothing is sent.
    command->setPageId(m_pageData->pageId);
    command->setDocId(m_pageData->docId);
    command->setUserId(localUserId());
    room->sendCommand(*command);
}

void PageRender::offerCursorPosition(Point &point)
{
    if (!m_roomData || !m_roomData->isDrawEnabled())
        return;
    const int permission = m_roomData->getPermission();
    if (permission != Virovovu::PermissionWrite && permission != Virovovu::PermissionReadWrite)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // Positions that come within CursorIntervalMs of the last one are dropped, not queued: at
    // exactly the interval one is still dropped, just after it the next goes out.
    if (m_lastCursorSend.addMSecs(CursorIntervalMs) >= now)
        return;
    // Set before the pen is looked at, so moves with the free-hand pen use up the interval as
    // well.
    m_lastCursorSend = now;
    // The free-hand pen's strokes carry the position themselves.
    if (m_roomData->getPen().type != PenPen)
        emit signal_mouseMoveData(point);
}

void PageRender::sendMouseMoveData(Point &p)
{
    if (!m_drawEnabled || !m_owner || !m_pageData || !m_roomData)
        return;
    BoardBackend *room = backend();
    if (!room)
        return;
    MouseMoveData data;
    data.x = p.x;
    data.y = p.y;
    // The size of the area goes with the position, so that it can be placed in an area of another
    // size: x 200 in a width of 800 is a quarter of the way across.
    data.width = m_pageData->areaWidth;
    data.height = m_pageData->areaHeight;
    data.userId = QString::number(m_roomData->getUserId());
    data.userName = m_roomData->getUserName();
    data.isTeacher = m_roomData->getRole() == Virovovu::RoleTeacher;
    data.strokeType = m_roomData->getPen().type;
    data.shown = m_drawEnabled;
    room->sendCursor(m_pageData->docId, data);
}

void PageRender::strokeInRectNeedPaint(Stroke *stroke, const QRect &rect)
{
    repaint(&rect);
    requestUpdate(&rect);
    // Only a stroke of the local side is announced; sending one that came from another member
    // would return it to its sender.
    if (stroke && stroke->data() && !stroke->data()->remote()) {
        // The others learn the picture's size from a change command.
        CmdData command;
        command.setType(CmdChange);
        command.setStrokes({BrushDataPtr(new BrushData(*stroke->data()))});
        sendCommand(&command);
    }
    // If the last picture's rectangle contains this one, the larger old one is used, so that the
    // top layer is renewed wherever the last picture reached. With 0,0 sized 100 by 100 before and
    // 10,10 sized 50 by 50 now, the area is the old one, widened by 5 on each side to -5,-5 and
    // 110 by 110.
    QRect r = rect.united(stroke ? stroke->boundingRect() : QRect());
    if (m_lastPictureRect.contains(rect))
        r = m_lastPictureRect;
    r.adjust(-5, -5, 5, 5);
    repaintStrokes(nullptr, &r, BaseLayer);
    requestUpdate(&r);
    // Stored only after the comparison above, for the next call.
    m_lastPictureRect = rect;
}

void PageRender::onStrokeRepaint()
{
    repaint(nullptr);
    requestUpdate(nullptr);
    // The connection ends here; deferUntilCanvas makes it again when a later paint has to wait.
    if (m_roomData)
        disconnect(m_roomData, &RoomData::paintImageLoaded, this, &PageRender::onStrokeRepaint);
}

void PageRender::roomReconnected()
{
    // Only a mark: PageManager::showPage pulls the strokes when a student next shows the page, and
    // loading them removes the mark.
    m_staticStale = true;
}

/*
 * Gathers the steps of a stroke being drawn in m_pending and sends them from flush, on each timer
 * tick and at the end. Each step after the start also extends the stroke and updates the page. The
 * undo stack calls redo when the command is pushed, and that call just stops the timer, since the
 * stroke is already shown. Later undo and redo switch FlagDrawn, repaint and send the flags.
 */
#include "model/DrawCommand.h"

#include "control/PageRender.h"
#include "data/CmdData.h"

#include <QTimerEvent>

DrawCommand::DrawCommand(PageRender *page, StrokePtr stroke)
    : m_page(page), m_stroke(std::move(stroke)), m_timerId(startTimer(SendIntervalMs, Qt::CoarseTimer))
{
}

DrawCommand::~DrawCommand()
{
    stopTimer();
    // An undone stroke dropped from the history goes from the page and from the room.
    if (m_page && m_page->pageState() != PageRender::StateDestroying && m_stroke && m_stroke->data()
        && !m_stroke->data()->testFlag(FlagDrawn)) {
        m_page->removeStroke(m_stroke);
        CmdData command;
        command.setType(CmdDrop);
        command.setStrokeIds({m_stroke->data()->strokeId()});
        m_page->sendCommand(&command);
    }
}

void DrawCommand::stopTimer()
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
}

void DrawCommand::add(BrushDataPtr step)
{
    m_added = true;
    if (!m_pending) {
        if (!m_stroke || !m_stroke->data())
            return;
        // A copy of the stroke's record without its points, so that each piece sent carries the
        // record's other fields.
        m_pending = BrushDataPtr(new BrushData(*m_stroke->data()));
        m_pending->setPoints({});
        m_pending->setAction(step->action());
    }
    m_pending->appendPoints(step->points());
    // The start step is gathered for sending but does not extend the stroke.
    if (step->action() != ActionStart) {
        QRect changed = m_stroke->compoundStoke(step, true);
        if (m_page)
            m_page->requestUpdate(&changed);
    }
    if (step->action() == ActionEnd) {
        m_pending->setAction(ActionEnd);
        if (m_page) {
            const QRect whole = m_stroke->boundingRect();
            m_page->repaintAdded(m_stroke, &whole);
            m_page->requestUpdate(&whole);
        }
        flush();
    }
}

void DrawCommand::flush()
{
    if (!m_pending)
        return;
    // A page that sends whole strokes gets nothing from the ticks; what was gathered is dropped,
    // and the full record goes out at the end.
    if (m_page && !m_page->sendsWholeStrokes()) {
        m_page->sendStroke(m_pending);
    } else if (m_page && m_pending->action() == ActionEnd && m_stroke && m_stroke->data()) {
        // The finished stroke goes once, with all its points.
        BrushDataPtr whole(new BrushData(*m_stroke->data()));
        whole->setAction(ActionEnd);
        m_page->sendStroke(whole);
    }
    m_pending.reset();
}

void DrawCommand::finish()
{
    stopTimer();
    if (!m_pending) {
        if (!m_stroke || !m_stroke->data())
            return;
        m_pending = BrushDataPtr(new BrushData(*m_stroke->data()));
        // With nothing gathered, the last point is sent once more so that the end has a record to
        // travel in.
        m_pending->setPoints({m_stroke->data()->lastPoint()});
    }
    m_pending->setAction(ActionEnd);
    flush();
}

void DrawCommand::timerEvent(QTimerEvent *event)
{
    // A tick with no new steps sends nothing, because flush returns when there is no pending
    // record.
    if (event->timerId() == m_timerId)
        flush();
}

// Callers check page and stroke and change FlagDrawn first, as the flags are sent as they stand.
void DrawCommand::sendToggle()
{
    CmdData command;
    command.setType(CmdDrawToggle);
    command.setStrokeIds({m_stroke->data()->strokeId()});
    command.setFlag(m_stroke->data()->flags());
    m_page->sendCommand(&command);
}

void DrawCommand::redo()
{
    stopTimer();
    if (m_added) {
        // The push: the stroke is already on the page and in the room.
        m_added = false;
        m_firstRedo = false;
        return;
    }
    // A command that never took a step skips the redo of its push here, once.
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    if (!m_stroke || !m_stroke->data() || !m_page)
        return;
    m_stroke->data()->setFlag(FlagDrawn, true);
    QRect rect = m_stroke->boundingRect();
    m_page->repaint(&rect);
    m_page->requestUpdate(&rect);
    sendToggle();
}

void DrawCommand::undo()
{
    if (!m_stroke || !m_stroke->data() || !m_page)
        return;
    // Looked up before the deselect, so that the area of the frame is repainted along with the
    // stroke.
    const QMap<StrokePtr, IAuthorPtr> selection = m_page->selection();
    const IAuthorPtr frame = selection.value(m_stroke);
    QRect rect = frame ? frame->rect() : m_stroke->boundingRect();
    m_page->deselectStroke(m_stroke);
    m_stroke->data()->setFlag(FlagDrawn, false);
    m_page->repaintRemoved(m_stroke, &rect);
    rect = rect.united(frame ? frame->rect() : m_stroke->boundingRect());
    m_page->requestUpdate(&rect);
    sendToggle();
}

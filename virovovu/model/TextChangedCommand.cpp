/*
 * Swaps a text stroke between its state before and after an edit and sends the result. The
 * constructor takes the earlier state and setAfter the later one; until setAfter has run, redo
 * does nothing. hideForEdit marks the stroke deleted during editing, and show clears that mark
 * again.
 */
#include "model/TextChangedCommand.h"

#include "control/PageRender.h"

TextChangedCommand::TextChangedCommand(PageRender *page, StrokePtr stroke)
    : m_page(page), m_stroke(std::move(stroke))
{
    // A copy of its own, because the stroke's record is changed in place later; m_after, by
    // contrast, shares the stroke's record.
    if (m_stroke && m_stroke->data())
        m_before = BrushDataPtr(new BrushData(*m_stroke->data()));
}

void TextChangedCommand::setAfter()
{
    if (m_stroke)
        m_after = m_stroke->data();
}

bool TextChangedCommand::isBeforeEmpty() const
{
    return !m_before || m_before->text().text.isEmpty();
}

bool TextChangedCommand::isChanged() const
{
    const bool beforeEmpty = isBeforeEmpty();
    const bool afterEmpty = !m_after || m_after->text().text.isEmpty();
    // A missing record and an empty text count as the same, so empty to empty is no change.
    if (beforeEmpty || afterEmpty)
        return beforeEmpty != afterEmpty;
    return m_before->text().text != m_after->text().text;
}

QRect TextChangedCommand::dirtyRect() const
{
    // Callers check m_page and m_stroke first. The frame is looked up in the selection, so this
    // runs before deselectStroke.
    const IAuthorPtr frame = m_page->selection().value(m_stroke);
    return frame ? frame->outerRect() : m_stroke->boundingRect();
}

void TextChangedCommand::show(const QRect &dirty)
{
    m_stroke->data()->setFlag(FlagDrawn, true);
    m_stroke->data()->setFlag(FlagDeleted, false);
    QRect rect = dirty;
    m_page->repaint(&rect);
    m_page->requestUpdate(&rect);
}

void TextChangedCommand::hideForEdit()
{
    if (!m_page || !m_stroke)
        return;
    QRect dirty = dirtyRect();
    m_page->deselectStroke(m_stroke);
    dirty = dirty.united(m_stroke->boundingRect());
    m_stroke->data()->setFlag(FlagDeleted, true);
    m_page->repaint(&dirty);
    m_page->requestUpdate(&dirty);
}

void TextChangedCommand::applyAfter()
{
    if (!m_page || !m_stroke || !m_after)
        return;
    QRect dirty = m_stroke->boundingRect();
    if (const IAuthorPtr frame = m_page->selection().value(m_stroke))
        dirty = dirty.united(frame->outerRect());
    // When the stroke already holds the later record, there is nothing to take over, just flags to
    // set and an area to repaint.
    if (m_after != m_stroke->data()) {
        m_stroke->compoundStoke(m_after, true);
        dirty = dirty.united(m_stroke->boundingRect());
    }
    show(dirty);
}

void TextChangedCommand::redo()
{
    if (!m_page || !m_stroke || !m_after)
        return;
    applyAfter();
    m_stroke->data()->setAction(ActionTextFinished);
    sendState();
}

void TextChangedCommand::undo()
{
    if (!m_page || !m_stroke || !m_before)
        return;
    QRect dirty = dirtyRect();
    m_page->deselectStroke(m_stroke);
    // The copy gets the stroke's current id, which may have been set after the copy was made.
    m_before->setStrokeId(m_stroke->data()->strokeId());
    m_stroke->compoundStoke(m_before, true);
    dirty = dirty.united(m_stroke->boundingRect());
    show(dirty);
    sendState();
}

void TextChangedCommand::sendState()
{
    if (!m_page->sendsWholeStrokes()) {
        m_page->sendStroke(m_stroke->data());
    } else if (isBeforeEmpty() && !m_sentAsNew) {
        // A text that began empty goes out once as a new stroke; later undo and redo steps send
        // updates.
        m_sentAsNew = true;
        m_page->sendStroke(m_stroke->data());
    } else {
        m_page->sendStrokeUpdate(m_stroke->data());
    }
}

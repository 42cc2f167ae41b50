/*
 * Moves a group of strokes back and forth by amounts fixed at construction, repainting and sending
 * them as one command.
 */
#include "model/MoveCommand.h"

#include "control/PageRender.h"
#include "data/CmdData.h"

MoveCommand::MoveCommand(PageRender *page, QList<IAuthorPtr> frames, int dx, int dy)
    : m_page(page), m_frames(std::move(frames))
{
    for (const IAuthorPtr &frame : qAsConst(m_frames)) {
        const StrokePtr stroke = frame->stroke();
        const float scale = stroke ? stroke->scaleFactor() : 1.0f;
        // Truncated once and stored, so undo and redo use equal whole steps and cancel out: 5
        // pixels at scale 2 become 2 units either way.
        m_dx.append(int(dx / scale));
        m_dy.append(int(dy / scale));
    }
}

MoveCommand::~MoveCommand()
{
    m_page = nullptr;
}

void MoveCommand::moveBy(int sign)
{
    // QUndoStack calls redo on push; that first call is swallowed, or the move would be applied
    // twice.
    if (!m_page || m_first) {
        m_first = false;
        return;
    }
    QRect rect;
    QList<BrushDataPtr> records;
    for (int i = 0; i < m_frames.size(); ++i) {
        const IAuthorPtr &frame = m_frames.at(i);
        // United before and after the move, so the old place is repainted as well.
        rect = rect.united(frame->outerRect());
        frame->moveBy(sign * m_dx.at(i), sign * m_dy.at(i), true);
        if (const StrokePtr stroke = frame->stroke())
            records.append(stroke->data());
        rect = rect.united(frame->outerRect());
    }
    m_page->repaint(&rect);
    m_page->requestUpdate(&rect);
    CmdData command;
    command.setType(CmdMove);
    command.setStrokes(records);
    m_page->sendCommand(&command);
}

void MoveCommand::redo()
{
    moveBy(1);
}

void MoveCommand::undo()
{
    moveBy(-1);
}

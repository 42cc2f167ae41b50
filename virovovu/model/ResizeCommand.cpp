/*
 * Replays one finished resize in either direction through the stroke's own resize, then repaints
 * the old and new extent and sends the record.
 */
#include "model/ResizeCommand.h"

#include "control/PageRender.h"
#include "data/CmdData.h"

ResizeCommand::ResizeCommand(PageRender *page, IAuthorPtr frame, const ResizeParam &param)
    : m_page(page), m_frame(std::move(frame)), m_param(param)
{
}

ResizeCommand::~ResizeCommand()
{
    m_page = nullptr;
}

void ResizeCommand::apply(const ResizeParam &param)
{
    // The redo that QUndoStack runs on push is skipped, since a line would add its offset a second
    // time.
    if (!m_page || m_first) {
        m_first = false;
        return;
    }
    const StrokePtr stroke = m_frame ? m_frame->stroke() : StrokePtr();
    if (!stroke)
        return;
    m_frame->update();
    QRect rect = m_frame->outerRect();
    stroke->resize(param);
    m_frame->update();
    rect = rect.united(m_frame->outerRect());
    m_page->repaint(&rect);
    m_page->requestUpdate(&rect);
    CmdData command;
    command.setType(CmdChange);
    command.setStrokes({stroke->data()});
    m_page->sendCommand(&command);
}

void ResizeCommand::redo()
{
    apply(m_param);
}

void ResizeCommand::undo()
{
    // Lines go back by the negated offset, closed shapes by the old size as target.
    apply(m_param.reversed());
}

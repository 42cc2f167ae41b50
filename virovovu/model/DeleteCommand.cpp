/*
 * Sets or clears one flag bit on all strokes of the command, repaints the area they cover and
 * sends the same change as one message.
 */
#include "model/DeleteCommand.h"

#include "control/PageRender.h"
#include "data/CmdData.h"

DeleteCommand::DeleteCommand(PageRender *page, QList<StrokePtr> strokes, int kind)
    : m_strokes(std::move(strokes)), m_page(page), m_kind(kind)
{
}

void DeleteCommand::apply(bool hide)
{
    if (!m_page)
        return;
    const QMap<StrokePtr, IAuthorPtr> selection = m_page->selection();
    const int bit = m_kind == Clear ? FlagCleared : FlagDeleted;
    QRect rect;
    QList<int> ids;
    for (const StrokePtr &stroke : qAsConst(m_strokes)) {
        const IAuthorPtr frame = selection.value(stroke);
        // A selected stroke is repainted by its frame's rectangle instead of its own bounds.
        rect = rect.united(frame ? frame->rect() : stroke->boundingRect());
        stroke->data()->setFlag(bit, hide);
        ids.append(stroke->data()->strokeId());
    }
    m_page->repaint(&rect);
    m_page->requestUpdate(&rect);
    CmdData command;
    command.setType(m_kind);
    command.setStrokeIds(ids);
    // Hiding sends the bit, showing its complement: a bit of 0x02 would go as 0xFD.
    command.setFlag(uchar(hide ? bit : (0xFF & ~bit)));
    m_page->sendCommand(&command);
}

void DeleteCommand::redo()
{
    apply(true);
}

void DeleteCommand::undo()
{
    apply(false);
}

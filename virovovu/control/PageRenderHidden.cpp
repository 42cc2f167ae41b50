// An offline room's replay for a page that is not shown: strokes and commands change only the
// model; nothing is painted and the page rebuilds its geometry when it is shown again.
#include "control/PageRender.h"

#include <QUndoStack>

void PageRender::applyRemoteStroke(BrushDataPtr record)
{
    if (!record)
        return;
    if (StrokePtr stroke = findStroke(record->userId(), record->strokeId())) {
        m_refreshPending = true;
        if (stroke->data()->pen().type == PenText && record->action() == ActionRemove) {
            dropStroke(stroke);
            // A text taken off the page keeps no selection frame that a later command could act on.
            m_selection.remove(stroke);
            m_inProgress.remove(stroke);
        } else {
            // A stroke from a pull already holds the first points of its next record: not doubled.
            dropPulledOverlap(stroke, *record);
            stroke->compoundStoke(record, false);
        }
        return;
    }
    const int action = record->action();
    if (action != ActionEnd && action != ActionStart && action != ActionTextFinished && !m_strokes.isEmpty())
        return;
    if (StrokePtr stroke = m_strokeFactory.CreateStroke(record, m_pageData)) {
        addStroke(stroke);
        m_refreshPending = true;
    }
}

void PageRender::applyRemoteCommand(CmdData *command)
{
    if (!command)
        return;
    m_refreshPending = true;
    const int author = command->userId();
    const auto eachListed = [&](bool anyAuthor, const auto &apply) {
        for (int id : command->strokeIds()) {
            for (const StrokePtr &stroke : qAsConst(m_strokes)) {
                const BrushDataPtr &data = stroke->data();
                if (data->strokeId() == id && (anyAuthor || data->userId() == author))
                    apply(data);
            }
        }
    };
    switch (command->type()) {
    case CmdDrawToggle:
        eachListed(false, [&](const BrushDataPtr &d) { d->setFlags(command->flag()); });
        break;
    case CmdMove:
    case CmdChange:
        for (const BrushDataPtr &record : command->strokes()) {
            if (!record)
                continue;
            record->setUserId(author);
            if (const StrokePtr stroke = findLastStroke(author, record->strokeId()))
                stroke->setData(record);
        }
        break;
    case CmdDelete:
        eachListed(false, [&](const BrushDataPtr &d) { d->setFlag(FlagDeleted, command->flag() & FlagDeleted); });
        break;
    case CmdClear: {
        m_undoStack->clear();
        const bool clearing = command->flag() & FlagCleared;
        if (clearing)
            removeStrokesNotLive();
        eachListed(true, [&](const BrushDataPtr &d) { d->setFlag(FlagCleared, clearing); });
        break;
    }
    default:
        break;
    }
}

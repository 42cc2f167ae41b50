#pragma once
// Undo step of deleting strokes (kind 4: the selection, the eraser, a frame's delete button) or
// clearing a page (kind 5). Redo hides the strokes by their deleted or cleared bit, undo shows
// them again; both tell the room. The push runs redo: the change takes effect then.
#include "model/Stroke.h"

#include <QList>
#include <QUndoCommand>

class PageRender;

class DeleteCommand : public QUndoCommand
{
public:
    enum Kind { Delete = 4, Clear = 5 };

    // The page owns the undo stack and so outlives its commands.
    DeleteCommand(PageRender *page, QList<StrokePtr> strokes, int kind);

    void undo() override;
    void redo() override;

private:
    void apply(bool hide);

    QList<StrokePtr> m_strokes;
    PageRender *m_page;
    int m_kind;
};

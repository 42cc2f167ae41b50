#pragma once
// Undo step of moving the selected strokes. The move is on the page when the command is pushed;
// undo and redo move the strokes back or forward through their frames and tell the room.
#include "model/IAuthor.h"

#include <QList>
#include <QUndoCommand>

class PageRender;

class MoveCommand : public QUndoCommand
{
public:
    // dx, dy: the move in view pixels; each stroke keeps it in its own record units.
    MoveCommand(PageRender *page, QList<IAuthorPtr> frames, int dx, int dy);
    ~MoveCommand() override;

    void undo() override;
    void redo() override;

private:
    void moveBy(int sign);

    PageRender *m_page;
    QList<IAuthorPtr> m_frames;
    QList<int> m_dx;
    QList<int> m_dy;
    bool m_first = true;
};

#pragma once
// Undo step of resizing one stroke by a handle of its frame. The resize is on the page when the
// command is pushed; undo and redo apply it backwards or forwards and tell the room.
#include "model/IAuthor.h"
#include "model/ResizeParam.h"

#include <QUndoCommand>

class PageRender;

class ResizeCommand : public QUndoCommand
{
public:
    // param: the final step of the resize as the frame completed it.
    ResizeCommand(PageRender *page, IAuthorPtr frame, const ResizeParam &param);
    ~ResizeCommand() override;

    void undo() override;
    void redo() override;

private:
    void apply(const ResizeParam &param);

    PageRender *m_page;
    IAuthorPtr m_frame;
    ResizeParam m_param;
    bool m_first = true;
};

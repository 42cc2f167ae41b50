#pragma once
// Undo step of one text edit. Made when the in-place editor opens on a text; it hides an
// existing text while the editor shows it, takes the text's record when the editor closes, and
// undo and redo put back the record from before or after the edit, telling the room.
#include "model/Stroke.h"

#include <QUndoCommand>

class PageRender;

class TextChangedCommand : public QUndoCommand
{
public:
    TextChangedCommand(PageRender *page, StrokePtr stroke);

    // The stroke's current record becomes the one after the edit (shared, not copied).
    void setAfter();
    // The edit made a new text.
    bool isBeforeEmpty() const;
    // Only the text counts, not its font or colour.
    bool isChanged() const;
    void hideForEdit();
    void applyAfter();
    const BrushDataPtr &before() const { return m_before; }
    const BrushDataPtr &after() const { return m_after; }

    void undo() override;
    void redo() override;

private:
    // The stroke's frame when it is selected, else its bounding rectangle.
    QRect dirtyRect() const;
    void show(const QRect &dirty);
    // Tells the room of the stroke as it now is: a room that takes whole strokes gets a new text
    // once as a new stroke and every later state as a change of it.
    void sendState();

    PageRender *m_page;
    StrokePtr m_stroke;
    BrushDataPtr m_before;
    BrushDataPtr m_after;
    bool m_sentAsNew = false;
};

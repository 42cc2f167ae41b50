#pragma once
// Undo step of one new stroke. A free-hand stroke's command also carries the stroke to the room
// while it is drawn, one record per 30 ms tick. Undo hides the stroke and redo shows it, both
// telling the room; an undone stroke that leaves the undo stack leaves every client for good.
#include "model/Stroke.h"

#include <QObject>
#include <QPointer>
#include <QUndoCommand>

class PageRender;

class DrawCommand : public QObject, public QUndoCommand
{
public:
    static constexpr int SendIntervalMs = 30;

    DrawCommand(PageRender *page, StrokePtr stroke);
    ~DrawCommand() override;

    // Takes the next step of the stroke being drawn (action start, continue or end).
    void add(BrushDataPtr step);
    // Sends what was gathered since the last send.
    void flush();
    // Ends the stroke as if released at its last point.
    void finish();
    int timerId() const { return m_timerId; }

    void undo() override;
    void redo() override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void stopTimer();
    void sendToggle();

    QPointer<PageRender> m_page;
    StrokePtr m_stroke;
    BrushDataPtr m_pending;
    bool m_added = false;
    int m_timerId = 0;
    bool m_firstRedo = true;
};

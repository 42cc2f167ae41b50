#pragma once
// The gate through which the drawing widget's input reaches the area's page manager: input is
// dropped while drawing is disabled or the user may only read, and a stroke still being drawn
// is closed before work that must not interleave with it.
#include "user/MouseAction.h"

#include <QObject>

class GlobalManager;

// Where passed-on input goes: the area's page manager, which gives it to the current page.
class MouseActionTarget
{
public:
    virtual void dispatchMouseEvent(const MouseAction &action) = 0;

protected:
    ~MouseActionTarget() = default;
};

class EventDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit EventDispatcher(QObject *parent = nullptr);

    // Takes the global manager and its page manager (manager 1) as the target.
    void attachGlobalManager(GlobalManager *manager);
    void setTarget(MouseActionTarget *target) { m_target = target; }
    void dispatch(const MouseAction &action);
    // Completes a stroke in progress with the last known point.
    void finishPendingDraw();

    bool isDrawing() const { return m_drawing; }
    bool isDrawEnabled() const { return m_drawEnabled; }
    const MouseAction &lastAction() const { return m_lastAction; }

public slots:
    void enableDraw(bool enable);

private:
    GlobalManager *m_globalManager = nullptr;
    MouseActionTarget *m_target = nullptr;
    MouseAction m_lastAction;
    bool m_drawEnabled = true;
    bool m_drawing = false;
};

#pragma once
// Enabled switch that the class bars follow, so that their buttons work only while the class
// board is ready; each class controller owns one, disabled at creation.
#include <QObject>

class CommandController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Emits the change only when the value differs.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

signals:
    void signal_enabledChanged(bool enabled);

private:
    bool m_enabled = false;
};

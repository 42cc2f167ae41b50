#pragma once
// The drawing program that runs over a shared screen ("ZuruZodi" beside the client). A copy that
// already runs is used and left running; a copy this client starts (by absolute path from the
// program folder) is the only one it ends, by its pid and only while that pid still carries the
// program's name.
#include <QString>

namespace tessaly {

class DrawingProgram
{
public:
    explicit DrawingProgram(QString name = QStringLiteral("ZuruZodi"));
    ~DrawingProgram();

    // A running copy (other than this process), else one started now. False when neither.
    bool ensureRunning();
    // Ends the copy started by ensureRunning; forgets a found one.
    void end();

    // The process in use, 0 when none.
    qint64 processId() const { return m_drawProcessId; }
    bool startedHere() const { return m_started; }

private:
    QString m_name;
    qint64 m_drawProcessId = 0;
    bool m_started = false;
};

} // namespace tessaly

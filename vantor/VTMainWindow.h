#pragma once
// The gateway's hidden command window "VTMainWindow": takes WM_COPYDATA commands from the
// process that owns the client's window "LMVWindow" and sends the replies back to that
// process's "LMVWindow", from the main thread.
#include <QByteArray>
#include <QMainWindow>

namespace vantor {

class Vantor;

class VTMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit VTMainWindow(Vantor *gateway, QWidget *parent = nullptr);

    // The window flags of the gateway: default ones without the maximize button, frameless,
    // of the sub-window type.
    static Qt::WindowFlags gatewayFlags(Qt::WindowFlags defaults);

public slots:
    void onCommandDone(int command, QByteArray retData);
    void slots_note_commandDone(const QByteArray &retData, bool success);
    void slot_BlackboardwritingCommandDone(const QByteArray &retData, bool success);

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    void sendReply(unsigned wParam, unsigned dwData, const QByteArray &payload);

    Vantor *m_gateway;
    qint64 m_clientPid = 0; // the process whose commands were taken
};

} // namespace vantor

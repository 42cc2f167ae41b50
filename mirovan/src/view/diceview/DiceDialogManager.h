#pragma once
// The dice of one class board: the teacher opens the dice window, rolls and closes it, and every
// other client follows the "dice" commands the teacher's client sends (open, start, close).
// Main thread only.
#include "view/diceview/DiceDisplayDialog.h"

#include <QObject>
#include <QPointer>

class QWidget;

class DiceDialogManager : public QObject
{
    Q_OBJECT
public:
    explicit DiceDialogManager(QObject *parent);
    ~DiceDialogManager() override;

    // The widget the window is centred on; the main window when never set.
    void setParentWidget(QWidget *widget);
    // The teacher's click on the tool: closes an open window, sends "open" and shows the window.
    void onBoardDiceClicked();
    // One received dice command (the "command" text of an "api" "dice" message).
    void reciveDiceMessage(const QString &command);
    // Sends "close" (teacher only) and closes the window: class reset, end and leave.
    void reset();
    void showDiceDialog();
    void showDiceAnimation(int number);

    DiceDisplayDialog *dialog() const { return m_dialog; }

private slots:
    void slot_ondialogClose();
    void slot_onDiceNumberChanged(int number);

private:
    void closeDialog();
    // One command text of the table: open, start (with the number) or close.
    void sendCommand(const QString &cmd, int number = 0);

    QPointer<DiceDisplayDialog> m_dialog;
    QPointer<QWidget> m_parentWidget;
};

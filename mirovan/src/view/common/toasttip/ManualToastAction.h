#pragma once
// The action of a manual toast: the key under which the toast manager finds it again, the
// caption of the toast's action button (empty: only a close button), and whether its toast is on
// screen. Features connect their work to signal_doAction.
#include <QObject>
#include <QString>

class ManualToastAction : public QObject
{
    Q_OBJECT
public:
    ManualToastAction(const QString &key, const QString &buttonText);

    QString key() const;
    QString buttonText() const;
    bool isShown() const;
    void setShown();
    // Clears the shown flag and asks for the action's toast to be closed.
    void close();

signals:
    void signal_doAction(ManualToastAction *action);
    void signal_close(ManualToastAction *action);

private:
    QString key_;
    QString buttonText_;
    bool shown_ = false;
};

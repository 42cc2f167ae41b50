#pragma once
// Where another member of the room points: the icon of the member's tool (arrow, pen or laser pen)
// with the member's name in a bubble beside it. Deletes itself after 5 seconds without movement,
// except the laser pen's, which stays until it is removed.
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

class UserCursor : public QWidget
{
    Q_OBJECT
public:
    enum PenKind {
        ArrowKind = 0,
        PenKindPen = 1,
        PenKindLaser = 2,
    };
    static constexpr int TickMs = 500;
    static constexpr int IdleMs = 5000;
    static constexpr int FirstIdleMs = 1000;

    explicit UserCursor(QWidget *parent);

    void setPenKind(int kind);
    int penKind() const { return m_penKind; }
    void setName(const QString &name);
    QString name() const { return m_name; }
    // The icon's tip at pos; the pen and laser icons sit above it by their height.
    void moveTo(const QPoint &pos);

    QFrame *iconFrame() const { return m_cursor; }
    QLabel *nameLabel() const { return m_label; }

protected:
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QFrame *m_cursor;
    QLabel *m_label;
    QString m_name;
    int m_remaining = FirstIdleMs;
    int m_timer = 0;
    // Monotonic, unlike a wall-clock time that jumps at midnight or a clock change.
    QElapsedTimer m_clock;
    int m_penKind = ArrowKind;
};

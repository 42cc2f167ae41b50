#pragma once
// The host's window: black, a white 64 x 64 square moving right at a known speed, a red bar
// along the bottom. The square's place follows the window's own clock.
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class MovingSquareWindow : public QWidget
{
public:
    static constexpr int kSquare = 64;
    static constexpr int kSquareTop = 100;
    static constexpr double kSpeed = 40.0; // pixels per second
    static constexpr int kBarHeight = 24;

    MovingSquareWindow();
    // Where the square's left edge is at a time of the window's clock (ms).
    int squareLeftAt(qint64 ms) const;
    qint64 clockMs() const { return m_clock.elapsed(); }
    // The clock of the picture drawn last; -1 before the first.
    qint64 paintedMs() const { return m_paintedMs; }
    void freeze(bool frozen) { m_frozen = frozen; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QElapsedTimer m_clock;
    QTimer m_repaint;
    bool m_frozen = false;
    qint64 m_paintedMs = -1;
};

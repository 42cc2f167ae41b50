#pragma once
// A sound level as a row of thin vertical bars, the first ones lit in proportion to the level
// (0 to 100). Style 0: narrow bars every 4 px in fixed colours; style 1: wide bars every 9 px
// in the colours set.
#include <QColor>
#include <QWidget>

class VolumeIndication : public QWidget
{
public:
    explicit VolumeIndication(QWidget *parent = nullptr);

    // Repaints only when the level changes.
    void setLevel(int percent);
    int level() const { return m_level; }
    void setStyle(int style) { m_style = style; }
    void setColors(const QColor &active, const QColor &inactive);
    int barCount() const { return m_barCount; }
    // The number of bars the level lights.
    int litCount() const { return int(m_level / 100.0 * m_barCount); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_barCount = 0;
    int m_level = 0;
    QColor m_activeColor{95, 162, 238, 255};
    QColor m_inactiveColor{95, 162, 238, 255};
    int m_style = 0;
};

#pragma once
// The bug reporter's only window, dialog 101 "错误报告": the program met an unknown error;
// "重启程序" (1001) ends it with 1, "关闭" (1002) with 0, IDOK and IDCANCEL with their own
// values. Registered with the window messages layer as a dialog ("#32770"), so another process
// can answer it with WM_COMMAND as on Windows.
#include "DialogBase.h"

#include <QBrush>
#include <QColor>
#include <QPixmap>

class QLabel;
class QPushButton;

class WarningDialog : public DialogBase
{
public:
    static constexpr int kDialogWidthDu = 234;
    static constexpr int kDialogHeightDu = 101;
    static constexpr int kRestartId = 1001;
    static constexpr int kCloseId = 1002;
    static constexpr int kIconId = 1003;
    static constexpr int kBottomBandHeight = 50;

    explicit WarningDialog(QWidget *parent = nullptr);

    static QColor topColor() { return QColor(230, 238, 245); }
    static QColor bottomColor() { return QColor(216, 226, 235); }
    // Client y of the line between the two bands.
    int splitLine() const { return m_splitLine; }
    // The band colour behind a control whose top lies at y (client coordinates).
    QColor bandColorFor(int controlTop) const;
    // Gives a control of the dialog the colour of the band its top lies in and returns that
    // band's brush; no brush (and no colouring) for a missing control or the dialog itself.
    QBrush bandBrushFor(QWidget *control);
    // Dialog units to pixels with the dialog font's base units.
    QRect dialogRect(int x, int y, int width, int height) const;

    QPushButton *restartButton() const { return m_restart; }
    QPushButton *closeButton() const { return m_close; }
    QLabel *message() const { return m_message; }

protected:
    bool onMessage(MSG *message, LRESULT *result) override;
    void onInitDialog() override;
    void onCommand(int notification, int id, LPARAM control) override;
    void paintEvent(QPaintEvent *event) override;
    // The top and bottom colour bands, split 50 pixels above the bottom.
    void paintBands();

private:
    int m_baseX = 0;
    int m_baseY = 0;
    int m_splitLine = 0;
    QPixmap m_icon;
    QPushButton *m_restart = nullptr;
    QPushButton *m_close = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_iconArea = nullptr;
};

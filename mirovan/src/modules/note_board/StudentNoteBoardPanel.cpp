/*
 * Keeps a student's note area in step with the teacher's. followTeacherSize derives one scale from
 * the two drawing heights, sizes the panel with it and stores it; setScrollPosition later
 * multiplies the teacher's offsets by that stored scale. A size therefore has to arrive before a
 * scroll position, or the offset is worked out with the previous scale.
 */
#include "modules/note_board/StudentNoteBoardPanel.h"

#include "virovovu/VirovovuRoom.h"

#include <QDebug>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>

StudentNoteBoardPanel::StudentNoteBoardPanel(QWidget *parent)
    : NoteBoardPanel(parent)
{
}

void StudentNoteBoardPanel::initUI()
{
    if (!buildWidgets())
        return;
    closeButton->hide();
    verticalScrollBar->setEnabled(false);
}

void StudentNoteBoardPanel::setCurrentDoc(const QString &docId, int pageIndex)
{
    if (applyDocument(docId, pageIndex))
        attachCurrent(drawBoard->width());
}

void StudentNoteBoardPanel::setScrollPosition(int, int y)
{
    if (verticalScrollBar)
        verticalScrollBar->setSliderPosition(int(y * scrollScale));
}

void StudentNoteBoardPanel::setScrollScale(float scale)
{
    scrollScale = scale;
}

bool StudentNoteBoardPanel::followTeacherSize(int height, int teacherWidth, int teacherHeight, int teacherBoardHeight)
{
    if (!drawBoard)
        return false;
    if (teacherHeight <= kHeaderHeight || height <= kHeaderHeight) {
        qWarning().noquote() << QStringLiteral("StudentNoteBoardPanel::followTeacherSize: refused ph=%1 for height %2")
                                    .arg(teacherHeight)
                                    .arg(height);
        return false;
    }
    // The header is equally high on both sides, so it comes off before dividing: 345 against 645
    // gives 300 / 600 = 0.5, and a teacher width of 300 becomes 150.
    const float scale = float(height - kHeaderHeight) / float(teacherHeight - kHeaderHeight);
    const int width = int(teacherWidth * scale);
    setScrollScale(scale);
    setPanelSize(height, width, width, int(teacherBoardHeight * scale));
    return true;
}

void StudentNoteBoardPanel::showEvent(QShowEvent *event)
{
    if (room)
        room->enableDraw(drawEnabled);
    NoteBoardPanel::showEvent(event);
}

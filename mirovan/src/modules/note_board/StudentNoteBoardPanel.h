#pragma once
// The student's note board: follows the teacher's scroll position through a scale between the
// two panels' heights, has no close button and a locked scroll bar.
#include "modules/note_board/NoteBoardPanel.h"

class StudentNoteBoardPanel : public NoteBoardPanel
{
    Q_OBJECT
public:
    explicit StudentNoteBoardPanel(QWidget *parent);

    void setCurrentDoc(const QString &docId, int pageIndex) override;
    void initUI() override;
    void setScrollPosition(int x, int y) override;
    void setScrollScale(float scale) override;
    float getScrollScale() const { return scrollScale; }

    // Sizes this panel after the teacher's "syncNoteMode" values: the panel is panelHeight tall,
    // as wide as the teacher's aspect ratio gives (the header left out), the drawing board the
    // teacher's "pch" scaled alike. A teacher height of 45 or less (no drawing area) is refused.
    bool followTeacherSize(int panelHeight, int teacherWidth, int teacherHeight, int teacherBoardHeight);

signals:
    void signal_addNotePage();
    void signal_openDoc();
    void signal_syncNotePage();

protected:
    // A student may draw on the shown board only when allowed to.
    void showEvent(QShowEvent *event) override;

private:
    float scrollScale = 1.0f;
};

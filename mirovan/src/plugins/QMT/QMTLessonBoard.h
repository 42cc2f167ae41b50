#pragma once
// What the interactive lesson's teacher-side logic asks of the teacher's class board, which
// implements it: a page of the classroom web service over the board (the quiz results). The
// plug-in context makes the logic only for a board that implements it. GUI thread only.
class QMTTeacherClassBoard;
class QSize;
class QString;
class QWidget;

class QMTLessonBoard
{
public:
    virtual ~QMTLessonBoard() = default;
    // Shows a closable page of the given size loading url, centred on the board's window; the
    // board is its parent, the caller may delete it sooner. The page reads the lesson's students
    // and groups from `lesson` as "userListAdapter".
    virtual QWidget *openLessonPage(const QString &url, const QSize &size, QMTTeacherClassBoard *lesson) = 0;
};

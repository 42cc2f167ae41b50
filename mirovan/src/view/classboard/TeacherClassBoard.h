#pragma once
// The teacher's class board. Only its place in the page so far.
#include "view/classboard/ClassBoard.h"

class TeacherClassBoard : public ClassBoard
{
    Q_OBJECT
public:
    explicit TeacherClassBoard(QWidget *parent)
        : ClassBoard(parent)
    {
    }
};

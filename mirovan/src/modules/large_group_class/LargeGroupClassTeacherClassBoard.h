#pragma once
// The teacher's board of a large group class. Only its place in the page so far.
#include "view/classboard/TeacherClassBoard.h"

class LargeGroupClassTeacherClassBoard : public TeacherClassBoard
{
    Q_OBJECT
public:
    explicit LargeGroupClassTeacherClassBoard(QWidget *parent)
        : TeacherClassBoard(parent)
    {
    }
};

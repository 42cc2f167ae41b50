#pragma once
// The student's board of a large group class. Only its place in the page so far.
#include "view/classboard/StudentClassBoard.h"

class LargeGroupClassStudentClassBoard : public StudentClassBoard
{
    Q_OBJECT
public:
    explicit LargeGroupClassStudentClassBoard(QWidget *parent)
        : StudentClassBoard(parent)
    {
    }
};

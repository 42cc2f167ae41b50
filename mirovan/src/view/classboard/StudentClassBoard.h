#pragma once
// The student's class board. Only its place in the page so far.
#include "view/classboard/ClassBoard.h"

class StudentClassBoard : public ClassBoard
{
    Q_OBJECT
public:
    explicit StudentClassBoard(QWidget *parent)
        : ClassBoard(parent)
    {
    }
};

#pragma once
// The student's board of a same-city class. Only its place in the page so far.
#include "view/classboard/StudentClassBoard.h"

class SameCityClassStudentBoard : public StudentClassBoard
{
    Q_OBJECT
public:
    explicit SameCityClassStudentBoard(QWidget *parent)
        : StudentClassBoard(parent)
    {
    }
};

#pragma once
// The teacher's board of a same-city class. Only its place in the page so far.
#include "view/classboard/TeacherClassBoard.h"

class SameCityClassTeacherBoard : public TeacherClassBoard
{
    Q_OBJECT
public:
    explicit SameCityClassTeacherBoard(QWidget *parent)
        : TeacherClassBoard(parent)
    {
    }
};

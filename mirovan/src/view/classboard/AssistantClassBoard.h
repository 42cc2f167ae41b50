#pragma once
// The assistant's class board. Only its place in the page so far.
#include "view/classboard/ClassBoard.h"

class AssistantClassBoard : public ClassBoard
{
    Q_OBJECT
public:
    explicit AssistantClassBoard(QWidget *parent)
        : ClassBoard(parent)
    {
    }
};

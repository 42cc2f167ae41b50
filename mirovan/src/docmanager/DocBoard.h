#pragma once
// What the document manager asks of the class board that hands it its hosts: the board's
// content mode (1: the video mode, in which no audio or video document opens). Main thread only.
class DocBoard
{
public:
    virtual ~DocBoard() = default;
    virtual int contentMode() const = 0;
};

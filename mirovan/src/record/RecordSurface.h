#pragma once
// What a recording captures of the class room: the window whose screen the recorder program
// records, the area a document recording copies, and the board that tells the teacher's record
// type. The record manager stands below the views and knows none of them; the classroom page
// that prepares it hands one down (RecordManager::initialize) and owns it, so it goes with the page.
#include <QObject>

class QWidget;

class RecordSurface : public QObject
{
public:
    using QObject::QObject;

    // The client's main window; null without one.
    virtual QWidget *recordedWindow() const = 0;
    // The shown document area, else the core video frame; null without a class board.
    virtual QWidget *documentArea() const = 0;
    // The class board; null without one.
    virtual QObject *classBoard() const = 0;
};

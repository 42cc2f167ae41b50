#pragma once
// The student's board of a same-city class: shows the class's main stream in the core video or
// the slides, as the teacher's "streamctrl" and "streamsync" messages say. Main thread only.
#include "view/classboard/LargeGroupClassStudentClassBoard.h"

class SameCityClassStudentBoard : public LargeGroupClassStudentClassBoard
{
    Q_OBJECT
public:
    explicit SameCityClassStudentBoard(QWidget *parent);

    void setup() override;

public slots:
    void onMainStreamChange(bool status);

protected:
    void switchMainstreamToCoreVideo(bool open) override;
};

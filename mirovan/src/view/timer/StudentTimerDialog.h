#pragma once
// The students' read-only copy of the teacher's timer: no buttons, no close box; it follows the
// teacher's commands and sits near the bottom-right corner of its anchor.
#include "view/timer/TimerDialog.h"

class StudentTimerDialog : public TimerDialog
{
    Q_OBJECT
public:
    explicit StudentTimerDialog(QWidget *parent = nullptr);
    ~StudentTimerDialog() override;

    void initFrame() override;
    void showFrame() override;

protected:
    void initContent(QWidget *content) override;
};

#pragma once
// The task actions: install, remove or update the scheduled task that starts the silent update,
// with its name and schedule from group "task" of "tovrin.ini" beside the program. One
// synchronous sequence of Task Scheduler calls on the main thread; every outcome is logged.
#include "runner/MainRunner.h"

#include <QString>

namespace runner {

class TaskSchdRunner : public MainRunner
{
public:
    enum Operation { Install = 1, Uninstall = 2, Update = 4 };

    explicit TaskSchdRunner(int operation);
    ~TaskSchdRunner() override;

    bool initialize() override;
    // 0 on success, else the failing call's HRESULT.
    int run() override;

private:
    void applyTaskOptions();
    int installTask();
    int removeTask();

    int taskOperation;
    std::u16string taskName;
    std::u16string startBoundary;
    std::u16string endBoundary;
    std::u16string repetitionDuration;
    std::u16string repetitionInterval;
    int daysInterval = 0;
};

} // namespace runner

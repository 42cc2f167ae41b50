#pragma once
// The upgrade the user asked for: the machine's run in a shown window, whose result waits for
// the user's press.
#include "runner/UpgradeMachine.h"

namespace runner {

class UpgradeRunner : public UpgradeMachine
{
    Q_OBJECT
public:
    UpgradeRunner();

    bool initialize() override;
    int run() override;

public slots:
    void onActiveDialog();

private:
    void showUpgradeProgress();
    void runEnded(int result) override;
};

} // namespace runner

#pragma once
// The reward pop-up of the whole class: a frameless window over the main window in which the
// teacher picks the reward. Only its frame exists so far; the content comes with the reward tools.
#include <QFrame>

class RewardPopViewRight : public QFrame
{
    Q_OBJECT
public:
    explicit RewardPopViewRight(QWidget *parent);

    // Builds the content.
    void initUI();
};

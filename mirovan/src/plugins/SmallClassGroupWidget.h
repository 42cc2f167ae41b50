#pragma once
// The small dark panel on a student's board in a small class: his group's icon and name, then a
// rank icon and the group's reward total. It follows SmallClassGroupManager::signal_updateGroup;
// the board decides when it is shown.
#include <QWidget>

class QLabel;

class SmallClassGroupWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SmallClassGroupWidget(QWidget *parent);

public slots:
    // Shows the current user's group; without a group the panel keeps what it shows.
    void slot_updateGroupInfo();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *groupIconLabel = nullptr;
    QLabel *groupNameLabel = nullptr;
    QLabel *rankIconLabel = nullptr;
    QLabel *totalNumLabel = nullptr;
};

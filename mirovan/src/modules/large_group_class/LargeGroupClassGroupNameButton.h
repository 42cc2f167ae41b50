#pragma once
// The group name plate over the content area of a large group class: a flag and the name that
// GroupManager::signal_onUpdateGroupName announces. Hidden while it has no name.
#include <QWidget>

class QLabel;

class LargeGroupClassGroupNameButton : public QWidget
{
    Q_OBJECT
public:
    explicit LargeGroupClassGroupNameButton(QWidget *parent = nullptr);

    void setVisible(bool visible) override;

public slots:
    void setGroupName(const QString &groupName);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *flagLabel = nullptr;
    QLabel *nameLabel = nullptr;
};

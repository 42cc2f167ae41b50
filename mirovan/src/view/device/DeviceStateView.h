#pragma once
// One device tab of the step-by-step device test: the device's icon and name, an underline for
// the device under test and a badge with its result. Selected and highlighted exclude each other.
#include <QPushButton>

class QLabel;

class DeviceStateView : public QPushButton
{
    Q_OBJECT
public:
    // deviceType: 1 camera, 2 microphone, 3 speaker.
    explicit DeviceStateView(int deviceType, QWidget *parent = nullptr);

    int deviceType() const { return m_deviceType; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // 0 not tested, 1 passed, 2 failed.
    void setTestState(int state);
    int testState() const { return m_testState; }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void showIcon(bool hover);
    void updateBadge();

    const int m_deviceType;
    bool m_selected = false;
    int m_testState = 0;
    bool m_highlighted = false;
    QLabel *iconLabel = nullptr;
    QLabel *nameLabel = nullptr;
    QLabel *lineLabel = nullptr;
    QLabel *stateLabel = nullptr;
};

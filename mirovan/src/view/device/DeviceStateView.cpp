/*
 * Draws one tab of the device test as a push button that carries its own labels. The device type
 * picks the caption and both icons through lookOf, and showIcon and updateBadge turn the current
 * state into style sheets. The setters return early when nothing changes, otherwise store the new
 * value and redraw; the mouse events change only the look and leave the flags alone. The test
 * state is kept apart from the selection, so a result stays visible when another tab is selected.
 */
#include "view/device/DeviceStateView.h"

#include "utils/uisettings/UISettings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

struct DeviceLook
{
    const char *key;
    const char *icon;
    const char *hoverIcon;
};

DeviceLook lookOf(int type)
{
    switch (type) {
    case 1: return {"camera", "icon_camera", "icon_camera_hover"};
    case 2: return {"microphone", "icon_microphone", "icon_microphone_hover"};
    case 3: return {"speaker", "icon_speaker", "icon_speaker_hover"};
    default: return {"", "", ""};
    }
}

} // namespace

DeviceStateView::DeviceStateView(int deviceType, QWidget *parent) : QPushButton(parent), m_deviceType(deviceType)
{
    setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The column adds up to this height: 54 for the icon, a gap of 5, 12 for the name, a gap of 12
    // and 3 for the line make 86.
    setFixedSize(90, 86);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("deviceIconLabel"));
    iconLabel->setFixedSize(54, 54);
    iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    nameLabel = new QLabel(this);
    nameLabel->setObjectName(QStringLiteral("deviceNameLabel"));
    nameLabel->setFixedHeight(12);
    nameLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    nameLabel->setText(UISettings::instance()->getString(QLatin1String(lookOf(deviceType).key), QString()));
    lineLabel = new QLabel(this);
    lineLabel->setObjectName(QStringLiteral("deviceTabLineLabel"));
    lineLabel->setFixedSize(90, 3);
    lineLabel->setStyleSheet(QStringLiteral("background:#5fa2ee;"));
    lineLabel->hide();
    column->addWidget(iconLabel, 0, Qt::AlignHCenter);
    column->addSpacing(5);
    column->addWidget(nameLabel, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(lineLabel, 0, Qt::AlignHCenter);
    // The badge stays out of the layout so that it can overlap the icon: the centred icon covers x
    // 18 to 72 and y 0 to 54, and the badge starts at 49, 21.
    stateLabel = new QLabel(this);
    stateLabel->setGeometry(49, 21, 36, 36);
    stateLabel->hide();
    showIcon(false);
}

void DeviceStateView::showIcon(bool hover)
{
    const DeviceLook look = lookOf(m_deviceType);
    const QString name = QLatin1String(hover ? look.hoverIcon : look.icon);
    iconLabel->setStyleSheet(name.isEmpty() ? QString() : QStringLiteral("image: url(':/icon/images/%1');").arg(name));
}

// State 1 gets the ok badge and any other non-zero state the exception badge. The hover variant
// follows the two flags, not the mouse.
void DeviceStateView::updateBadge()
{
    if (m_testState == 0) {
        stateLabel->hide();
        return;
    }
    const bool hover = m_selected || m_highlighted;
    const QString name = m_testState == 1 ? (hover ? "icon_device_ok_hover.png" : "icon_device_ok.png")
                                          : (hover ? "icon_device_exception_hover.png" : "icon_device_exception.png");
    stateLabel->setStyleSheet(QStringLiteral("image:url(':/icon/images/%1')").arg(name));
    stateLabel->show();
    stateLabel->raise();
}

// setSelected(false) on a tab that is only highlighted returns at once, so it does not end the
// highlight.
void DeviceStateView::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_highlighted = false;
    showIcon(selected);
    lineLabel->setVisible(selected);
    if (m_testState != 0)
        updateBadge();
}

void DeviceStateView::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    m_selected = false;
    showIcon(highlighted);
    lineLabel->hide();
    updateBadge();
}

void DeviceStateView::setTestState(int state)
{
    if (state == m_testState)
        return;
    m_testState = state;
    updateBadge();
}

void DeviceStateView::enterEvent(QEvent *event)
{
    QPushButton::enterEvent(event);
    if (m_selected || !isEnabled())
        return;
    showIcon(true);
    nameLabel->setStyleSheet(QStringLiteral("color: #5fa2ee;"));
    if (m_testState != 0)
        updateBadge();
}

void DeviceStateView::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    // A selected tab keeps its hover icon when the mouse leaves.
    if (m_selected || !isEnabled())
        return;
    showIcon(false);
    nameLabel->setStyleSheet(QStringLiteral("color: #8e9caa;"));
    if (m_testState != 0)
        updateBadge();
}

#pragma once
// Arranges the floating video seats: adaptive (arranged automatically) or free (left where the
// teacher drops them). The seats themselves register here once the floating seats exist.
#include <QObject>

class FloatPreviewAutoAdjustMgr : public QObject
{
    Q_OBJECT
public:
    // Created on first use, never deleted. Main thread only.
    static FloatPreviewAutoAdjustMgr *instance();

    // Switches the arrangement and rearranges the floating seats for it.
    void setIsAutoAdjustOn(bool on);
    // Records the arrangement only, without rearranging.
    void setModeFlag(bool on);
    bool isAutoAdjustOn() const { return m_autoAdjust; }

private:
    FloatPreviewAutoAdjustMgr() = default;

    bool m_autoAdjust = false;
};

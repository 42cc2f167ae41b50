#pragma once
// The edition's page bar, created for every paged document: its own look and, for a teacher,
// disabled while the class's documents are being restored after joining.
#include "view/pagecontrol/PagesControlBar.h"

class RyPageControlBar : public PagesControlBar
{
    Q_OBJECT
public:
    explicit RyPageControlBar(const QString &containerId, QWidget *parent = nullptr);
    ~RyPageControlBar() override;

    void setup() override;
    void applyBackgroundAttribute() override;
    QPushButton *createButton(const QString &objectName, const QSize &size, const QString &icon,
                              const QString &hoverIcon, const QString &toolTip) override;

public slots:
    void enableUserOperate(bool enable);
};

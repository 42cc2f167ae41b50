#pragma once
// The reduced seat bar of the small class: a student's group colour on the seat, font sizes that
// follow the enlarged seat, and a name withheld for a camera that is off only while the user is online.
#include "view/previewframe/SimplePreviewControlBar.h"

class SmallClassPreviewControlBar : public SimplePreviewControlBar
{
    Q_OBJECT
public:
    using SimplePreviewControlBar::SimplePreviewControlBar;

    void setupUi() override;
    void setEnlarged(bool large) override;

public slots:
    // The seat's group colour line follows the student's group.
    void slot_updateGroupIcon();

protected:
    void setActorName(const QString &name) override;
};
